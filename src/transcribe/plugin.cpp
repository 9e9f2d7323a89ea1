/*
 * Finds, loads and checks the speech plugin, and keeps one SpeechPlugin per path for the whole
 * process. SpeechPlugin::open does its work under one mutex: it looks in the table of loaded
 * plugins, opens the library, fetches the interface from its entry point, checks it, and only then
 * stores the object. A failed open stores nothing, so a later call for the same path tries again.
 */
#include "transcribe/plugin.h"

#include "platform/shared_library.h"
#include "transcribe/download.h"
#include "util/path.h"

#include <map>
#include <mutex>

#ifdef _WIN32
#include <windows.h>
#else
#include <dlfcn.h>
#endif

namespace verdolina::transcribe {

namespace fs = std::filesystem;

QString plugin_file_name()
{
#ifdef _WIN32
    return QStringLiteral("verdolina_speech.dll");
#else
    return QStringLiteral("libverdolina_speech.so");
#endif
}

// The fields are fixed arrays that may be full to the last byte, so the length is bounded by their
// size. Type "A" with text "b" gives "A: b"; with an empty text, just "A".
QString error_text(const vsp_error& e)
{
    const QString type = QString::fromUtf8(e.type, static_cast<qsizetype>(qstrnlen(e.type, sizeof e.type)));
    const QString text = QString::fromUtf8(e.text, static_cast<qsizetype>(qstrnlen(e.text, sizeof e.text)));
    return text.isEmpty() ? type : type + QStringLiteral(": ") + text;
}

namespace {

// A null handle means failure, with the loader's message in error.
struct Library {
    void* handle = nullptr;
    QString error;
};

Library open_library(const fs::path& file)
{
#ifdef _WIN32
    // The plugin's own folder for its dependencies, then System32; never
    // PATH, the current folder or SetDllDirectory.
    HMODULE h = LoadLibraryExW(file.wstring().c_str(), nullptr,
        LOAD_LIBRARY_SEARCH_DLL_LOAD_DIR | LOAD_LIBRARY_SEARCH_SYSTEM32);
    if (!h)
        return {nullptr, QStringLiteral("LoadLibraryExW error %1").arg(GetLastError())};
    return {reinterpret_cast<void*>(h), {}};
#else
    // The plugin is linked with RPATH $ORIGIN, so its dependencies come from
    // its own folder; RTLD_LOCAL keeps its symbols out of the program's.
    void* h = dlopen(util::path_to_utf8(file).c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!h) {
        const char* e = dlerror();
        return {nullptr, e ? QString::fromUtf8(e) : QStringLiteral("dlopen failed")};
    }
    return {h, {}};
#endif
}

std::mutex g_mutex;
// Touch the table only with g_mutex held.
std::map<fs::path, std::shared_ptr<SpeechPlugin>>& loaded()
{
    static std::map<fs::path, std::shared_ptr<SpeechPlugin>> m;
    return m;
}

} // namespace

SpeechPlugin::SpeechPlugin(fs::path file, void* handle, const vsp_api* api)
    : file_(std::move(file))
    , handle_(handle)
    , api_(api)
{
}

std::shared_ptr<SpeechPlugin> SpeechPlugin::open(const fs::path& file)
{
    std::error_code ec;
    // The key is the absolute path, so a relative and a full name share one entry; links are not
    // resolved. If the path cannot be made absolute, it is used as given.
    fs::path full = fs::absolute(file, ec);
    if (ec)
        full = file;
    std::lock_guard lock(g_mutex);
    if (auto it = loaded().find(full); it != loaded().end())
        return it->second;
    if (!fs::is_regular_file(full, ec))
        throw RuntimeMissing(QStringLiteral("нет файла модуля распознавания: ") + util::path_to_qstring(full));
    Library lib = open_library(full);
    if (!lib.handle)
        throw RuntimeMissing(lib.error);
    // A library that is loaded but refused stays mapped: unloading code whose
    // initialisers ran is not safe in general, and a refused plugin is rare.
    auto entry = reinterpret_cast<vsp_entry_fn>(platform::find_symbol(lib.handle, VSP_ENTRY));
    if (!entry)
        throw RuntimeMissing(QStringLiteral("в модуле распознавания нет точки входа ") + QLatin1String(VSP_ENTRY));
    const vsp_api* api = entry();
    if (!api)
        throw RuntimeMissing(QStringLiteral("модуль распознавания не отдал свой интерфейс"));
    // The version goes before the other fields: their layout is known only when it agrees.
    if (api->abi_version != VSP_ABI_VERSION)
        throw RuntimeMissing(QStringLiteral("модуль распознавания другой версии: ABI %1, нужна %2")
                                 .arg(api->abi_version)
                                 .arg(VSP_ABI_VERSION));
    // With each entry checked once here, callers such as LocalEngine use the pointers without a
    // null test.
    if (!api->audio_open || !api->audio_read || !api->audio_close || !api->audio_duration || !api->cuda_device_count
        || !api->model_open || !api->model_close || !api->transcribe)
        throw RuntimeMissing(QStringLiteral("интерфейс модуля распознавания неполон"));
    // The constructor is private, which std::make_shared could not reach.
    auto plugin = std::shared_ptr<SpeechPlugin>(new SpeechPlugin(full, lib.handle, api));
    loaded()[full] = plugin;
    return plugin;
}

} // namespace verdolina::transcribe
