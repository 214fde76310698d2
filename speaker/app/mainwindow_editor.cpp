// The main window's document editor: the File, Edit and Settings menu commands on Memo1, the
// editor toolbar buttons, the history list ListBox2 and its context menu.
#include "speaker/app/mainwindow.h"

#include "speaker/core/services.h"
#include "speaker/editor/documenteditor.h"
#include "speaker/speech/manualreading.h"

#include <QAction>
#include <QActionGroup>
#include <QListWidget>
#include <QMenu>
#include <QTableView>
#include <QTextEdit>
#include <QToolButton>

namespace app {

namespace {
// Finds an action by object name anywhere below the window. A missing name is skipped silently,
// and a found one is enabled and connected. The context object ends the connection when it is
// destroyed.
template <typename Fn>
void onAction(QObject* window, const char* name, QObject* context, Fn fn) {
    if (auto* a = window->findChild<QAction*>(QString::fromLatin1(name))) {
        a->setEnabled(true);
        QObject::connect(a, &QAction::triggered, context, fn);
    }
}
// Same as onAction, for tool buttons and their clicked signal.
template <typename Fn>
void onButton(QObject* window, const char* name, QObject* context, Fn fn) {
    if (auto* b = window->findChild<QToolButton*>(QString::fromLatin1(name))) {
        b->setEnabled(true);
        QObject::connect(b, &QToolButton::clicked, context, fn);
    }
}
}  // namespace

// Each hook reads its member when called, so colours and reading state are current. stopReading is
// called only when it has been set.
void Tf_speaker::buildEditor() {
    editor::DocumentEditor::Hooks hooks;
    hooks.stopread = [this] {
        if (stopReading) stopReading();
    };
    // Not busy when there is no reading.
    hooks.readbusy = [this] { return reading_ && reading_->state().readbusy.load(); };
    hooks.fontColor = [this] { return editorFontColor_; };
    hooks.setBackground = [this](const core::PrefColor& c) { editorBackground_ = c; };
    hooks.setFontColor = [this](const core::PrefColor& c) { editorFontColor_ = c; };
    editor_ = std::make_unique<editor::DocumentEditor>(
        services_, dm_,
        editor::DocumentEditor::Widgets{Memo1, ListBox2, SGrid1,
                                        [this](const QString& path) { setStatusText(2, path); }},
        std::move(hooks));
    editor::DocumentEditor* e = editor_.get();
    // Lets the rest of the window save the document through the editor's own save path.
    saveDocument = [e] { e->SB_saveClick(); };

    // Each menu action and its toolbar button call the same editor handler, so both behave the
    // same.
    onAction(this, "N35", e, [e] { e->N35Click(); });
    onButton(this, "SB_new", e, [e] { e->N35Click(); });
    onAction(this, "N11", e, [e] { e->SB_openClick(); });
    onButton(this, "SB_open", e, [e] { e->SB_openClick(); });
    onAction(this, "N12", e, [e] { e->SB_saveClick(); });
    onButton(this, "SB_save", e, [e] { e->SB_saveClick(); });
    onAction(this, "A2", e, [e] { e->A2Click(); });
    onButton(this, "SB_top", e, [e] { e->SB_topClick(); });
    onButton(this, "SB_bott", e, [e] { e->SB_bottClick(); });
    onAction(this, "N23", e, [e] { e->N23Click(); });
    onAction(this, "N25", e, [e] { e->N25Click(); });
    onAction(this, "NFontColor", e, [e] { e->fontColorClick(); });

    // The clipboard and undo commands act on Memo1 directly, not through the editor.
    QTextEdit* memo = Memo1;
    onAction(this, "CCtrlC2", e, [memo] { memo->copy(); });
    onAction(this, "VCtrlV3", e, [memo] { memo->paste(); });
    onAction(this, "XCtrlX1", e, [memo] { memo->cut(); });
    onAction(this, "ZCtrlZ1", e, [memo] { memo->undo(); });
    onAction(this, "A1", e, [memo] { memo->selectAll(); });

    // Alignment: one of the three is ticked.
    auto* alignments = new QActionGroup(this);
    const std::pair<const char*, Qt::Alignment> aligns[] = {
        {"N27", Qt::AlignLeft}, {"N28", Qt::AlignHCenter}, {"N29", Qt::AlignRight}};
    for (const auto& [name, alignment] : aligns) {
        if (auto* a = findChild<QAction*>(QString::fromLatin1(name))) {
            a->setCheckable(true);
            // Left starts ticked. The action group keeps only one of the three checked.
            a->setChecked(alignment == Qt::AlignLeft);
            alignments->addAction(a);
        }
        // The lookup is repeated inside onAction, so a missing name is still skipped. The binding
        // is copied into a named capture because C++17 lambdas cannot capture structured bindings.
        onAction(this, name, e, [e, alignment = alignment] { e->setAlignment(alignment); });
    }

    // The editor's context menu: clipboard commands below the reading commands.
    if (reading_) {
        // The reading's own context menu gets the clipboard items, so they exist only when
        // reading_ does.
        QMenu* menu = reading_->contextMenu();
        menu->addSeparator();
        const std::pair<const char*, std::pair<const char*, void (QTextEdit::*)()>> items[] = {
            {"HCtrlH1", {"复制 (&C)  Ctrl+C", &QTextEdit::copy}},
            {"VCtrlV1", {"粘贴 (&V)  Ctrl+V", &QTextEdit::paste}},
            {"N10", {"全选 (&A)  Ctrl+A", &QTextEdit::selectAll}}};
        for (const auto& [name, item] : items) {
            QAction* a = menu->addAction(QString::fromUtf8(item.first));
            a->setObjectName(QString::fromLatin1(name));
            // Each item calls its QTextEdit member function on Memo1, through the stored member
            // pointer.
            connect(a, &QAction::triggered, memo, item.second);
        }
    }

    // The history list: double click or 打开, and 删除记录.
    auto* historyMenu = new QMenu(ListBox2);
    historyMenu->setObjectName(QStringLiteral("PopupMenu3"));
    QAction* open = historyMenu->addAction(QStringLiteral("打开 (&O)"));
    open->setObjectName(QStringLiteral("O1"));
    connect(open, &QAction::triggered, e, [e] { e->ListBox2DblClick(); });
    QAction* remove = historyMenu->addAction(QStringLiteral("删除记录 (&D)"));
    remove->setObjectName(QStringLiteral("D2"));
    connect(remove, &QAction::triggered, e, [e] { e->D2Click(); });
    // Custom menus send the click position in viewport coordinates, so it is mapped from the
    // viewport to the screen.
    ListBox2->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(ListBox2, &QWidget::customContextMenuRequested, historyMenu,
            [this, historyMenu](const QPoint& at) {
                historyMenu->popup(ListBox2->viewport()->mapToGlobal(at));
            });
    // A double click opens the item, the same as the menu's 打开.
    connect(ListBox2, &QListWidget::itemDoubleClicked, e, [e] { e->ListBox2DblClick(); });
}

}  // namespace app
