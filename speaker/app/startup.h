#pragma once
// What happens before the windows exist: the single-instance check and the real services.

#include "speaker/core/services.h"

#include <memory>

namespace core {
class DM;
}
namespace platform {
class Prompter;
class SingleInstance;
}  // namespace platform

namespace app {

// The program's name, its lock's name and the title of its windows.
inline constexpr auto kProductName = "Quilla";

// Shows "程序已经在运行中!" titled "Quilla! !" and returns false when another instance holds
// the lock; nothing is done to bring that instance forward.
bool checkSingleInstance(const platform::SingleInstance& lock, platform::Prompter& prompter);

// How long the start waits for an answer before it recovers the database by itself.
inline constexpr int kRecoverySeconds = 60;

// A start that replaced an unusable draft.dat with a backup.
struct DatabaseRecovery {
    QString backup;   // the backup now in use
    QString damaged;  // where the unusable file was set aside (empty: there was none)
    QString reason;   // why it could not be used, in Chinese
    QString detail;   // the engine's text
};

// Opens the data module. When draft.dat cannot be used and a backup in the program folder's
// `backup` passes the restore checks, offers to start from the newest such backup and, when
// nobody answers within kRecoverySeconds, does so: the unusable file is set aside and the
// backup copied in its place (`recovery` says what was done). Otherwise shows
// "数据连接失败!" with the reason and returns nullptr.
std::unique_ptr<core::DM> openDatabase(core::Services& services, DatabaseRecovery* recovery);

// Tells of a recovery once the main window stands: the status bar, the as-run log
// (`db.recovered`) and a box that waits for nobody.
void reportRecovery(core::Services& services, const DatabaseRecovery& recovery);

}  // namespace app
