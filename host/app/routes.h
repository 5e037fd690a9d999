// The route table: every path the server answers, and the operation behind it.
#pragma once

#include <functional>

#include "http_server.h"

// Builds the route table (assembling the editor page once) and gives the
// request handler with the host guard in front. `quit` ends the process.
RequestHandler handler(std::function<void()> quit);
