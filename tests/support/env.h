#pragma once
// Environment variables set and cleared by tests, the same on every system.
// On Windows an empty value clears the variable, as the system's own
// environment has no empty values.
#include <cstdlib>
#include <optional>
#include <string>

namespace verdolina::testing {

inline void set_env(const char* name, const std::string& value)
{
#ifdef _WIN32
    _putenv_s(name, value.c_str());
#else
    setenv(name, value.c_str(), 1);
#endif
}

inline void unset_env(const char* name)
{
#ifdef _WIN32
    _putenv_s(name, "");
#else
    unsetenv(name);
#endif
}

// Sets (or, with no value, clears) a variable for one scope, then puts back
// what was there.
class ScopedEnv {
public:
    ScopedEnv(const char* name, const std::optional<std::string>& value)
        : name_(name)
    {
        if (const char* o = std::getenv(name))
            old_ = o;
        if (value)
            set_env(name, *value);
        else
            unset_env(name);
    }
    ~ScopedEnv()
    {
        if (old_)
            set_env(name_.c_str(), *old_);
        else
            unset_env(name_.c_str());
    }
    ScopedEnv(const ScopedEnv&) = delete;
    ScopedEnv& operator=(const ScopedEnv&) = delete;

private:
    std::string name_;
    std::optional<std::string> old_;
};

} // namespace verdolina::testing
