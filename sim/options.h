#pragma once
#include <QDateTime>
#include <QString>
#include <QStringList>

#include <optional>
#include <vector>

namespace sim {

// One scripted user action: click or trigger NAME, or set NAME to VALUE, at a time of the
// rehearsal's clock (virtual, or the wall clock with --real); or a picture of NAME written to
// the file VALUE.
struct Action {
    QDateTime at;
    QString name;
    bool isSet = false;
    QString value;
    bool isShot = false;
};

// A step of the wall clock (`suspend` false) or a sleep of the machine, at a virtual time.
struct ClockStep {
    QDateTime at;
    qint64 seconds = 0;
    bool suspend = false;
};

// A request to the remote control at a moment: "METHOD PATH [JSON]".
struct RemoteRequest {
    QDateTime at;
    QString method;
    QString target;  // path and query
    QString body;
};

struct Options {
    QString folder;
    QDateTime from;
    QDateTime to;
    bool answerYes = true;
    QString password;
    QStringList files;             // answers of the file dialogs, in order
    QString wav;                   // where the mix of everything played is written; empty: nowhere
    bool log = false;              // also write the as-run log into the folder's logs
    quint32 seed = 1;              // of the random play orders: the same seed, the same tracks
    bool real = false;             // on the real clock, from now until `to` (wall times)
    bool sound = false;            // with --real: the machine's sound device, not the null one
    bool desktop = false;          // with --real: the windows on the desktop, not offscreen
    std::vector<Action> actions;   // in the order given
    std::vector<ClockStep> steps;  // --jump and --suspend, in the order given
    std::vector<RemoteRequest> remotes;  // --remote, in the order given
};

// Parses the command line (argv[0] excluded). On error returns nothing and fills `error`.
std::optional<Options> parseOptions(const QStringList& args, QString* error);

// "[YYYY-MM-DD ]hh:nn:ss REST": the time (on `firstDay` when no date is given) and REST.
std::optional<std::pair<QDateTime, QString>> parseTimed(const QString& text, const QDate& firstDay);

}  // namespace sim
