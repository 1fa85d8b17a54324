#pragma once

// Debug export of an image build: the binary records as C arrays in
// "$HOME/<name>.c" and the presets image message in "$HOME/<name>.syx".
// Only a "download" statement with a name asks for it.
//
// The name must be 1 to 64 of [A-Za-z0-9_-]; a path longer than 199
// characters is refused rather than cut; an existing symbolic link (or any
// non-regular file) is never followed or replaced; both files are written
// atomically and appear only when complete.

#include <QByteArray>

namespace sysex {

struct ImageContext;

constexpr int kDebugExportMaxPath = 199;

// Opens both files for the context; a file that cannot be opened is skipped.
void download_file_open(ImageContext *context, const char *name);
// Closes (commits) whichever file is open.
void download_file_close(ImageContext *context);
// Drops unfinished files without touching what is on disk.
void download_file_abandon(ImageContext *context);
void download_message_file_write(ImageContext *context, const unsigned char *data, int length);
void download_message_file_abandon(ImageContext *context);

void write_c_title(const char *name, ImageContext *context);
void write_c_data(const unsigned char *data, int count, ImageContext *context);
void write_c_end(ImageContext *context);
void write_c(const char *name, const unsigned char *data, int count, ImageContext *context);
void write_c_close(ImageContext *context);

// Whether name is acceptable for the export.
bool download_name_valid(const char *name);

// Why an export under name would not be written whole, in the words the
// build prints after "WARNING: " (a refused name, HOME unset, a path too
// long or taken by something other than a regular file); empty when nothing
// stands in its way. For callers that must not go on without the export.
QByteArray download_refusal(const char *name);

} // namespace sysex
