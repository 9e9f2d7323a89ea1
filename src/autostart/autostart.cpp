/*
 * Builds the autostart command and reads, writes or removes its one value through a RunKey: the
 * caller's or, when none is passed, one opened for the current user.
 */
#include "autostart/autostart.h"

namespace verdolina::autostart {

std::optional<QString> command_line()
{
    const std::string path = platform::executable_path();
    if (path.empty())
        return std::nullopt;
    return QString::fromStdString(platform::quote_command_argument(path)) + u' ' + TRAY_ARG;
}

bool is_enabled(platform::RunKey* reg)
{
    // own keeps a key opened here alive until the return; reg only points to it.
    std::unique_ptr<platform::RunKey> own;
    if (!reg) {
        own = platform::user_run_key();
        reg = own.get();
    }
    return reg->has_value(VALUE_NAME.toStdString());
}

bool set_enabled(bool on, platform::RunKey* reg, const std::optional<QString>& command)
{
    std::unique_ptr<platform::RunKey> own;
    if (!reg) {
        own = platform::user_run_key();
        reg = own.get();
    }
    if (!on)
        return reg->delete_value(VALUE_NAME.toStdString());
    // An empty command counts as none given and falls back to command_line().
    const std::optional<QString> cmd = command && !command->isEmpty() ? command : command_line();
    if (!cmd)
        return false;
    return reg->set_value(VALUE_NAME.toStdString(), cmd->toStdString());
}

} // namespace verdolina::autostart
