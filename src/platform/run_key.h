#pragma once
// The current user's "Run" key of the Windows registry
// (HKEY_CURRENT_USER\Software\Microsoft\Windows\CurrentVersion\Run), whose
// values Windows runs at sign-in. Every operation answers false on any
// failure of the system and never throws.
//
// Other systems have no such key: user_run_key() gives a key on which every
// query and change fails, so autostart reports itself as not available.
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

// The full path of the running executable, UTF-8; empty when unknown.
std::string executable_path();

} // namespace verdolina::platform
