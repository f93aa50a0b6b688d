/*
 * Turns zip hook calls into console lines, and both pre hooks return true, so no entry is vetoed
 * here. The entry lines share one formatter and the finish lines another, so changing either text
 * affects packing and unpacking alike.
 */
#include "platform/OVZipCallback.h"

#include "engine/console/Console.h"

namespace Orvo {

namespace {

void LogFinished(bool result) {
  // The colon is the full-width one (U+FF1A), as the hooks have always written it.
  engine::Console::Log(std::string("OnFinished\xEF\xBC\x9A ") + (result ? "True" : "False"));
}

}  // namespace

std::string DescribeZipEntry(const OVZipEntry& entry) {
  return "Size" + std::to_string(entry.size) + " Offset" + std::to_string(entry.offset) + " Name" +
         entry.name + " CompressedSize" + std::to_string(entry.compressedSize);
}

bool OVZipCallback::OnPreZip(const OVZipEntry& /*entry*/) {
  // Logs no entry details, unlike the unpacking hook: sizes and offset are final only once the
  // archive is written.
  engine::Console::Log("OnPreZip ");
  return true;
}

void OVZipCallback::OnPostZip(const OVZipEntry& entry) {
  engine::Console::Log("OnPostZip " + DescribeZipEntry(entry));
}

void OVZipCallback::OnFinished(bool result) {
  LogFinished(result);
}

bool OVUnzipCallback::OnPreUnzip(const OVZipEntry& entry) {
  engine::Console::Log("OnPreZip " + DescribeZipEntry(entry));
  return true;
}

void OVUnzipCallback::OnPostUnzip(const OVZipEntry& entry) {
  engine::Console::Log("OnPostZip " + DescribeZipEntry(entry));
}

void OVUnzipCallback::OnFinished(bool result) {
  LogFinished(result);
}

}  // namespace Orvo
