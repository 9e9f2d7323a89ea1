// Headers that nearly every translation unit parses, compiled once for all
// the libraries (and once for all the tests) instead of once per source file.
// Each group is taken where the host's include path has it. Sources still
// include what they use: builds without this header (clang, the fuzz targets,
// the Windows build) must compile too.
#pragma once

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <stdexcept>
#include <string>
#include <string_view>
#include <thread>
#include <unordered_map>
#include <utility>
#include <variant>
#include <vector>

#include <nlohmann/json.hpp>

#if __has_include(<QObject>)
#include <QtCore/QtCore>
#endif
#if __has_include(<QGuiApplication>)
#include <QtGui/QtGui>
#endif
#if __has_include(<QWidget>)
#include <QtWidgets/QtWidgets>
#endif
#if defined(VERDOLINA_PCH_TESTS)
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#endif
