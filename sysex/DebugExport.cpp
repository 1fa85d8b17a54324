/*
 * Writes the debug export of an image build: a text file of C arrays and a file holding one
 * system-exclusive message, both under $HOME. download_file_open checks the name and HOME, then
 * opens each file through QSaveFile, so nothing appears on disk until a commit. closeFile commits
 * or cancels a file, then deletes it and nulls the context pointer. The C text is built by
 * write_c_title, any number of write_c_data calls and write_c_end, which share the file-scope
 * first and data_index. Every writer returns early when its file pointer is null, so a refused or
 * failed open just skips that output.
 */
#include "sysex/DebugExport.h"

#include "sysex/ImageContext.h"
#include "sysex/SysExConsole.h"

#include <QByteArray>
#include <QSaveFile>

#include <cstdio>
#include <cstring>
#include <sys/stat.h>

namespace sysex {

namespace {
bool first = true;
int data_index = 0;

constexpr int kMaxNameLength = 64;

// Only letters, digits, '_' and '-' pass, so a valid name holds no '/' or '.' and base always
// names a file directly inside $HOME.
bool nameChar(char c)
{
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_' ||
           c == '-';
}

// Why path cannot take an export file; empty when it can.
QByteArray fileRefusal(const QByteArray &path)
{
    if (path.size() > kDebugExportMaxPath)
        return "debug export path \"" + path + "\" longer than " +
               QByteArray::number(kDebugExportMaxPath) + " characters: not written";
    struct stat st;
    // lstat does not follow a symbolic link, so an existing link, directory or device is refused;
    // a path that does not exist yet fails lstat and is accepted as a new file.
    if (::lstat(path.constData(), &st) == 0 && !S_ISREG(st.st_mode))
        return "debug export \"" + path + "\" is not a regular file: not written";
    return QByteArray();
}

// Why no export is made under name at all; empty when one can be. base
// receives "$HOME/<name>".
QByteArray exportRefusal(const char *name, QByteArray *base)
{
    if (!download_name_valid(name))
        return "debug export name \"" + QByteArray(name ? name : "") + "\" refused";
    // The export is only placed under HOME; an unset or empty HOME gives a refusal rather than a
    // relative path.
    const QByteArray home = qgetenv("HOME");
    if (home.isEmpty())
        return "HOME not set: no debug export";
    *base = home + '/' + QByteArray(name);
    return QByteArray();
}

QSaveFile *openExportFile(const QByteArray &path)
{
    const QByteArray refusal = fileRefusal(path);
    if (!refusal.isEmpty()) {
        sysex_print("WARNING: %s\n", refusal.constData());
        return nullptr;
    }
    auto *file = new QSaveFile(QString::fromLocal8Bit(path));
    // With the fallback off, a directory where QSaveFile cannot create its temporary file makes
    // open fail, instead of writing straight into the target.
    file->setDirectWriteFallback(false);
    if (!file->open(QIODevice::WriteOnly)) {
        delete file;
        return nullptr;
    }
    return file;
}

// keep commits the temporary file into place; otherwise cancelWriting discards it and the existing
// file is left as it was. Either way the object is deleted and the caller's pointer nulled, so
// every later writer sees no file.
void closeFile(QSaveFile *&file, bool keep)
{
    if (!file)
        return;
    if (keep) {
        if (!file->commit())
            sysex_print("WARNING: debug export \"%s\" not written\n",
                        file->fileName().toLocal8Bit().constData());
    } else {
        file->cancelWriting();
    }
    delete file;
    file = nullptr;
}

void writeText(ImageContext *context, const char *text)
{
    context->cFile->write(text, qint64(std::strlen(text)));
}
} // namespace

bool download_name_valid(const char *name)
{
    if (!name)
        return false;
    const std::size_t length = std::strlen(name);
    // For example "preset_1" passes, while "", "a.b" or a 65-character name fails.
    if (length < 1 || length > kMaxNameLength)
        return false;
    for (std::size_t i = 0; i < length; ++i) {
        if (!nameChar(name[i]))
            return false;
    }
    return true;
}

QByteArray download_refusal(const char *name)
{
    QByteArray base;
    const QByteArray refusal = exportRefusal(name, &base);
    if (!refusal.isEmpty())
        return refusal;
    // The same path checks as the open, run on both the .c and .syx paths without creating
    // anything; the first refusal found is returned.
    for (const char *extension : {".c", ".syx"}) {
        const QByteArray file = fileRefusal(base + extension);
        if (!file.isEmpty())
            return file;
    }
    return QByteArray();
}

void download_file_open(ImageContext *context, const char *name)
{
    // Any export still open from an earlier build is discarded first, so its partial files never
    // replace what is on disk.
    download_file_abandon(context);
    QByteArray base;
    const QByteArray refusal = exportRefusal(name, &base);
    if (!refusal.isEmpty()) {
        sysex_print("WARNING: %s\n", refusal.constData());
        return;
    }
    const QByteArray cPath = base + ".c";
    const QByteArray syxPath = base + ".syx";
    context->cFile = openExportFile(cPath);
    sysex_print("download_file_open[%s] [%p]\n", cPath.constData(),
                static_cast<void *>(context->cFile));
    context->syxFile = openExportFile(syxPath);
    sysex_print("download_file_open[%s] [%p]\n", syxPath.constData(),
                static_cast<void *>(context->syxFile));
}

void download_file_close(ImageContext *context)
{
    closeFile(context->cFile, true);
    closeFile(context->syxFile, true);
}

void download_file_abandon(ImageContext *context)
{
    closeFile(context->cFile, false);
    closeFile(context->syxFile, false);
}

void download_message_file_write(ImageContext *context, const unsigned char *data, int length)
{
    if (!context->syxFile)
        return;
    // The message is written whole and committed at once, so the .syx file holds exactly this one
    // message; a later call finds syxFile null and writes nothing.
    context->syxFile->write(reinterpret_cast<const char *>(data), length);
    closeFile(context->syxFile, true);
}

void download_message_file_abandon(ImageContext *context)
{
    closeFile(context->syxFile, false);
}

void write_c_title(const char *name, ImageContext *context)
{
    if (!context->cFile)
        return;
    first = true;
    data_index = 0;
    writeText(context, "\ncode const unsigned char ");
    writeText(context, name);
    writeText(context, "[]={");
}

void write_c_data(const unsigned char *data, int count, ImageContext *context)
{
    if (!context->cFile || count <= 0)
        return;
    char item[32];
    for (int i = 0; i < count; ++i) {
        if (i % 16 == 0) {
            const bool separate = !(first && i == 0);
            std::snprintf(item, sizeof item, "%s\n/*%04x*/\t", separate ? "," : "", data_index);
            writeText(context, item);
        } else {
            writeText(context, ",");
        }
        std::snprintf(item, sizeof item, "0x%02x", data[i]);
        writeText(context, item);
        ++data_index;
    }
    first = false;
}

void write_c_end(ImageContext *context)
{
    if (!context->cFile)
        return;
    // Only closes the array; the file stays open for further arrays.
    writeText(context, "\n\t};");
}

void write_c(const char *name, const unsigned char *data, int count, ImageContext *context)
{
    write_c_title(name, context);
    write_c_data(data, count, context);
    write_c_end(context);
}

// Only the C file is committed here; the .syx file is committed by download_message_file_write.
void write_c_close(ImageContext *context)
{
    closeFile(context->cFile, true);
}

} // namespace sysex
