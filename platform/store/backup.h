#pragma once
// SQLite's online backup between two open connections: the copy is a consistent snapshot of
// what the source has committed, even while another connection writes, and the target is
// replaced whole or, on failure, left as it was. Both connections must use the same key.

#include <QString>

namespace platform {

class Database;

// Copies every page of `source` into `target`. False with `error` filled when it fails.
bool copyDatabase(Database& source, Database& target, QString* error);

}  // namespace platform
