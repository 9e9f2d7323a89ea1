#pragma once
// Names of the parties of a case, and short names typed by the user, never
// go out in clear, even when no detector or recogniser takes them for
// personal data. Neither function saves the dictionary.
#include <QString>
#include <optional>

#include "anon/anonymizer.h"

namespace verdolina::anon {

// The dictionary entry of a party (found, made by the analysis, or forced:
// a person when the name reads as one and `kind` is not "ЮЛ", else an
// organisation), its role set when `role` is given. Nothing for a blank name.
EntityPtr register_party(Anonymizer& anon, const std::optional<QString>& name,
                         const std::optional<QString>& role = std::nullopt,
                         const std::optional<QString>& kind = std::nullopt);

// A short name anonymised: what the analysis hides comes back hidden, a
// phrase of common words (a role such as Арендатор) stays as typed, and any
// other name becomes the bare placeholder of a forced party entry.
QString mask_name(Anonymizer& anon, const std::optional<QString>& value);

}  // namespace verdolina::anon
