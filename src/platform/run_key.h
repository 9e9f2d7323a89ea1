#pragma once
// What the system starts when the user signs in. On Windows: the values of
// the current user's "Run" key of the registry
// (HKEY_CURRENT_USER\Software\Microsoft\Windows\CurrentVersion\Run). On
// other systems: the XDG autostart entries, one "<name in lower case>.desktop"
// in "$XDG_CONFIG_HOME/autostart" (default "~/.config/autostart") whose Exec
// line is the command. Every operation answers false on any failure of the
// system and never throws.
#include <memory>
#include <string>

namespace verdolina::platform {

class RunKey {
public:
    virtual ~RunKey() = default;
    // The value exists (its data is not examined).
    virtual bool has_value(const std::string& name) = 0;
    // Creates the key when missing and writes `command` (UTF-8) as REG_SZ.
    virtual bool set_value(const std::string& name, const std::string& command) = 0;
    // Removes the value; a value that does not exist counts as removed.
    virtual bool delete_value(const std::string& name) = 0;
};

std::unique_ptr<RunKey> user_run_key();

// One argument of a sign-in command, quoted so that blanks and the system's
// special characters stay part of it: in double quotes on Windows; by the
// quoting rules of a desktop entry's Exec key elsewhere.
std::string quote_command_argument(const std::string& arg);

// The full path of the running executable, UTF-8; empty when unknown.
std::string executable_path();

} // namespace verdolina::platform
