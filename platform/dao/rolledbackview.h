// A file with a hot rollback journal, read as the rollback would leave it. Internal to
// the library.
//
// SQLite rolls a hot journal back into its file as it opens the file: every page that
// the unfinished transaction had changed gets its original content back from the
// journal, and the file its original size. A process killed while it wrote those pages
// may leave the file itself unreadable (a first page that leads to pages never
// written), so what the file is can only be told as the rollback will leave it. The VFS
// here shows that without writing anything: each page that the journal holds is read
// from the journal, every other one from the file, as SQLite's playback would take them.
#pragma once

namespace qeldao {

// The name of a read-only SQLite VFS for that view of the file that sqlite3_open names
// (with its journal beside it under the name + "-journal"). Open it with the URI
// parameter immutable=1, so that SQLite itself neither locks nor looks for a journal.
// Registered at the first call.
const char *RolledBackVfs();

} // namespace qeldao
