#pragma once
// The anonymizer of one case together with the dictionary it works on, kept
// as one object so that a caller holding it can never outlive the
// dictionary. Every holder gets an instance of its own; instances of one
// case agree through the database (see AnonStore).
#include "anon/anon_store.h"
#include "anon/anonymizer.h"

#include <cstdint>
#include <memory>

namespace verdolina::anon {

class CaseAnonymizer {
public:
    CaseAnonymizer(
        std::int64_t case_id, storage::Database& db, const storage::FieldCipher& cipher, AnonymizerOptions options)
        : store_(case_id, &db, &cipher)
        , anon_(store_, std::move(options))
    {
    }
    CaseAnonymizer(const CaseAnonymizer&) = delete;
    CaseAnonymizer& operator=(const CaseAnonymizer&) = delete;

    AnonStore& store() { return store_; }
    Anonymizer& anon() { return anon_; }

private:
    AnonStore store_;
    Anonymizer anon_;
};

} // namespace verdolina::anon
