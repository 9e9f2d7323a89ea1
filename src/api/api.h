#pragma once
// The service client's public names in one include.
#include "api/errors.h"
#include "api/sse.h"
#include "api/tokens.h"
#include "api/worker_client.h"
