// Round trips through a real word processor (LibreOffice headless).
#include "docx/document.h"

#include <gtest/gtest.h>

TEST(Office, Placeholder) { }
