#pragma once
#include "orvo/HostOptions.h"

namespace orvo::host {

// Gives the running Player its sound output from the command line: a capture file, the
// device, or the null output (HostOptions::audio). An output that cannot start falls back to
// null with one line on the console.
void StartAudio(const HostOptions& options);

}  // namespace orvo::host
