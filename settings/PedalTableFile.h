#pragma once

#include <QByteArray>
#include <QString>

#include <optional>

// The pedal table file "pedalTable.txt" in the user's data folder
// (ResourcePaths::pedalTablePath()): raw bytes, one per table entry, in
// table order, with no header, separator or terminator. Read and written in
// binary, so every byte value survives (byte 13 among them), and found
// there wherever the program was started from.
class PedalTableFile
{
public:
    static QString path();

    // The file's bytes, or nothing (with a line on the debug output) when
    // it is missing or cannot be read.
    static std::optional<QByteArray> read();

    // Replaces the file with the bytes atomically, creating its folder when
    // needed; an empty table is written as the linear table
    // (Pedal::linearTable()), so the file never holds an empty table. False,
    // with a line on the debug output, when nothing could be written; the
    // previous file is then left whole.
    static bool write(const QByteArray &bytes);
};
