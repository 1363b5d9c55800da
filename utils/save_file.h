#pragma once

#include <QByteArray>
#include <QFileDevice>

class QSaveFile;

// Finish a QSaveFile so that a write which stops part-way is never taken for success.
// QSaveFile buffers what it is given, and on this Qt its commit() does not report a
// buffer that could not be written out in full (a full disk, a quota, a file size
// limit): the short file would be moved over the old one. Both functions check every
// write and the final flush first; on any shortfall they cancel the file, so the old
// file stays as it was, and return false. True when the new file is in place.

// Writes Bytes into an open QSaveFile, then finishes it as above.
bool write_and_commit(QSaveFile& File, const QByteArray& Bytes);
// Finishes a QSaveFile already written through its device (an image writer, say).
bool flush_and_commit(QSaveFile& File);

// The permissions of a file saved for the user to share (an export): read and write as
// the umask allows, 0666 less the umask, as a newly created file gets them. Files written
// under a temporary name are owner-only until given these, just before they are moved
// into place.
QFileDevice::Permissions shared_file_permissions();
