// A file read whole and replaced whole on POSIX calls, so that a failure
// keeps the errno that caused it (Qt's file classes keep only an English
// text), and that errno said in Chinese for messages about the user's files.
// Not QSaveFile: on a full file system (Qt 6.4, tmpfs), its write into the
// new file failed with ENOSPC, yet commit() linked the empty file over the
// list and reported success, so the list was lost.
#ifndef TVCHECK_FRONTEND_WHOLE_FILE_H_
#define TVCHECK_FRONTEND_WHOLE_FILE_H_

#include <QByteArray>
#include <QString>
#include <optional>
#include <variant>

namespace tvcheck {

// An errno value; 0 for success.
using FileError = int;

// The file's bytes; nothing when there is no such file; else the errno
// (EISDIR for a folder, ENOTDIR when a part of the path is a file).
std::variant<std::optional<QByteArray>, FileError> ReadWholeFile(
    const QString& path);

// Creates the folder and its missing parents; ENOTDIR when a part of the
// path is something other than a folder.
FileError MakeFolders(const QString& folder);

// Replaces the file with bytes, so that a reader sees the old file or the
// new one, never a part: a new file beside it is written, synced and renamed
// over it. The new file keeps the permissions of the one it replaces; a
// symbolic link is followed, so that it keeps pointing at the list. Nothing
// is left behind on failure.
FileError ReplaceWholeFile(const QString& path, const QByteArray& bytes);

// The same for a file only its owner may read or write: the new file is
// created with mode 0600 and keeps it, whatever the old one had.
FileError ReplacePrivateFile(const QString& path, const QByteArray& bytes);

// Why a file operation failed, in Chinese: "是一个目录", "没有权限",
// "磁盘已满", "文件不存在", "只读文件系统", ...; unknown numbers with the
// system's own words.
QString FileErrorCause(FileError error);

}  // namespace tvcheck

#endif  // TVCHECK_FRONTEND_WHOLE_FILE_H_
