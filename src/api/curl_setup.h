#pragma once
// What every libcurl transfer of the program shares: a header list, and the
// connection rules — http(s) only, redirects never followed, TLS always
// verified (against our CA file when one is given, else the system's store),
// the user's proxy.
#include "platform/proxy.h"
#include "util/c_ptr.h"

#include <curl/curl.h>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace verdolina::api {

using CurlHeaders = util::CPtr<curl_slist, curl_slist_free_all>;

// libcurl's global set-up, once per process. A library that cannot be
// loaded or set up is a failed connection for every caller: TransportError
// each time, the cause logged once.
void init_curl_once();

// std::bad_alloc when libcurl cannot take the line.
void append_header(CurlHeaders& list, const std::string& line);

// The value of one raw response header line ("Name: value\r\n") when its
// name is `name` (compared in any case), without the blanks and line end
// around it; nothing for a line of another header or a status line.
std::optional<std::string_view> header_value(std::string_view line, std::string_view name);

void set_connection_rules(
    CURL* easy, const std::filesystem::path& ca_file, const std::optional<platform::ProxySetting>& proxy);

} // namespace verdolina::api
