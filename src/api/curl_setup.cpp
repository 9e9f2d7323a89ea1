/*
 * Holds the steps that libcurl transfers have in common. init_curl_once has to succeed before a
 * handle is made, and set_connection_rules has to run again after each curl_easy_reset, which
 * clears the options it sets. append_header builds the request's header list, and header_value
 * reads a line of the answer.
 */
#include "api/curl_setup.h"

#include "api/errors.h"
#include "logs/log.h"
#include "util/path.h"

#include <algorithm>
#include <cctype>
#include <new>

namespace verdolina::api {

std::optional<std::string_view> header_value(std::string_view line, std::string_view name)
{
    // The size test comes first because the colon test and std::equal both read the line up to the
    // name's length.
    if (line.size() <= name.size() || line[name.size()] != ':'
        || !std::equal(name.begin(), name.end(), line.begin(), [](char a, char b) {
               return std::tolower(static_cast<unsigned char>(a)) == std::tolower(static_cast<unsigned char>(b));
           }))
        return std::nullopt;
    std::string_view v = line.substr(name.size() + 1);
    while (!v.empty() && (v.front() == ' ' || v.front() == '\t'))
        v.remove_prefix(1);
    while (!v.empty() && (v.back() == '\r' || v.back() == '\n' || v.back() == ' ' || v.back() == '\t'))
        v.remove_suffix(1);
    return v;
}

void init_curl_once()
{
    // Tried once: a library that cannot be loaded or set up stays so for the
    // process, and its cause is logged once, not with every request.
    static const CURLcode result = [] {
        const CURLcode rc = curl_global_init(CURL_GLOBAL_DEFAULT);
        if (rc != CURLE_OK)
            logs::get_logger("api")->error("libcurl cannot be initialised: {}", curl_easy_strerror(rc));
        return rc;
    }();
    if (result != CURLE_OK)
        throw TransportError(QStringLiteral("библиотека HTTP (libcurl) недоступна"));
}

void append_header(CurlHeaders& list, const std::string& line)
{
    // On failure libcurl leaves the old list as it was and the caller's pointer still owns it, so
    // throwing leaks nothing.
    curl_slist* next = curl_slist_append(list.get(), line.c_str());
    if (!next)
        throw std::bad_alloc();
    (void)list.release(); // the new head owns the old list
    list.reset(next);
}

void set_connection_rules(
    CURL* easy, const std::filesystem::path& ca_file, const std::optional<platform::ProxySetting>& proxy)
{
    // Keeps libcurl from using signals for time-outs, which does not suit a program with several
    // threads.
    curl_easy_setopt(easy, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(easy, CURLOPT_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(easy, CURLOPT_FOLLOWLOCATION, 0L);
    curl_easy_setopt(easy, CURLOPT_SSL_VERIFYPEER, 1L);
    curl_easy_setopt(easy, CURLOPT_SSL_VERIFYHOST, 2L);
    // libcurl copies string options, so the temporary path may die after the call.
    if (!ca_file.empty())
        curl_easy_setopt(easy, CURLOPT_CAINFO, util::path_to_utf8(ca_file).c_str());
#ifdef _WIN32
    else
        curl_easy_setopt(easy, CURLOPT_SSL_OPTIONS, static_cast<long>(CURLSSLOPT_NATIVE_CA));
#endif
    // With no setting here libcurl still reads the proxy variables of the environment itself.
    if (proxy) {
        curl_easy_setopt(easy, CURLOPT_PROXY, proxy->proxy.c_str());
        if (!proxy->no_proxy.empty())
            curl_easy_setopt(easy, CURLOPT_NOPROXY, proxy->no_proxy.c_str());
    }
}

} // namespace verdolina::api
