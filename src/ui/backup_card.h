#pragma once
// The profile page's card of backups. Creating and restoring backups is not
// part of this build: the card says so, and create_backup() says it again
// where the user asked for a backup.
#include "ui/widgets.h"

namespace verdolina::ui {

class AppContext;

class BackupCard : public Card {
    Q_OBJECT
public:
    explicit BackupCard(AppContext& ctx, QWidget* parent = nullptr);
    void create_backup();

    Banner* status;

private:
    AppContext& ctx_;
};

} // namespace verdolina::ui
