#pragma once
// The day preview "播出预演": the rehearsal program run as a child on a private copy of the
// program folder (the database and the preferences copied, the sounds used in place) for a
// whole chosen day, with progress and cancel; its events in the log's table and the conflicts
// found in them. The live program keeps running meanwhile and its folder is never written.

#include <QDate>
#include <QDialog>

#include <atomic>
#include <memory>

class QDateEdit;
class QLabel;
class QListWidget;
class QProgressBar;
class QPushButton;
class QTimer;

namespace core {
struct Services;
}

namespace asrun {

class AsRunTable;

// Makes `copy` a private program folder for a rehearsal of `live`: the database and the
// preferences copied, everything else but the logs and backups linked in place. False with
// `error` when it cannot.
bool makePrivateCopy(const QString& live, const QString& copy, QString* error);

class Fpreview : public QDialog {
    Q_OBJECT
public:
    explicit Fpreview(core::Services& services, QWidget* parent = nullptr);
    ~Fpreview() override;

    // Rehearses the day chosen in DateEdit1; `finished` follows (also after a cancel).
    void startPreview();
    void cancelPreview();
    bool running() const { return running_; }

    QDateEdit* DateEdit1;
    QPushButton* btn_start;   // 开始预演
    QPushButton* btn_cancel;  // 取消
    QPushButton* btn_close;   // 关闭
    QProgressBar* ProgressBar1;
    QLabel* lb_state;
    QLabel* lb_day;  // what the school calendar makes of the day
    AsRunTable* table;
    QListWidget* lst_conflicts;

signals:
    void finished();

protected:
    void showEvent(QShowEvent* event) override;

private:
    void setRunning(bool running);

    core::Services& services_;
    bool running_ = false;
    bool shownOnce_ = false;
    std::shared_ptr<std::atomic<bool>> cancel_;
    std::shared_ptr<std::atomic<int>> progress_;  // per mille of the day
    QTimer* progressTimer_;
};

}  // namespace asrun
