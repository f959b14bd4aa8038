// The one window.
#include "window/main_window.h"

#include <QApplication>
#include <QCloseEvent>
#include <QGuiApplication>
#include <QIcon>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPainter>
#include <QPushButton>
#include <QScreen>
#include <QTimer>
#include <QWindow>
#include <limits>
#include <utility>

#include "check/check_command.h"
#include "frontend/check_log.h"
#include "frontend/watch_entry_text.h"
#include "frontend/watch_list.h"
#include "frontend/watch_list_file.h"
#include "window/busy.h"
#include "window/message_box.h"
#include "window/watch_list_window.h"

// The icon lives in a static library's resources, which the linker would
// otherwise leave out.
static void LoadIconResource() { Q_INIT_RESOURCE(icons); }

namespace tvcheck {
namespace {

// A label whose text the window draws itself: the text runs on past the
// label's right edge instead of being cut off there ("更新至：" is wider than
// its 56-pixel label).
class CaptionLabel : public QLabel {
 public:
  CaptionLabel(const QString& objectName, const QRect& geometry,
               const QString& text, const QColor& colour, QWidget* parent)
      : QLabel(text, parent) {
    setObjectName(objectName);
    setGeometry(geometry);
    setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    setWordWrap(false);
    QPalette colours = palette();
    colours.setColor(QPalette::WindowText, colour);
    setPalette(colours);
    QFont bold = QApplication::font();
    bold.setPixelSize(16);
    bold.setWeight(QFont::Bold);
    bold.setItalic(false);
    bold.setUnderline(false);
    setFont(bold);
  }

 protected:
  void paintEvent(QPaintEvent*) override {}
};

}  // namespace

MainWindow::MainWindow(SourcePlan plan, QWidget* parent)
    : QWidget(parent, Qt::Window | Qt::CustomizeWindowHint |
                          Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                          Qt::WindowCloseButtonHint),
      plan_(std::move(plan)) {
  SetUpLooks();
  CreateControls();
  ConnectControls();
  // Without a window frame the client area is the whole window; once a
  // window manager has framed it, FitOuterSize shrinks the client.
  setFixedSize(kOuterWidth, kOuterHeight);
  MoveToScreenCentre();
}

void MainWindow::SetUpLooks() {
  setWindowTitle(QStringLiteral("电视/动漫检测更新"));
  LoadIconResource();
  setWindowIcon(QIcon(QStringLiteral(":/icons/tvcheck.svg")));
  setFont(QApplication::font());
  QPalette colours = palette();
  colours.setColor(QPalette::Window, colours.color(QPalette::Button));
  setPalette(colours);
  setAutoFillBackground(true);
}

void MainWindow::CreateControls() {
  const QColor blue(0, 0, 255);
  const QColor red(255, 0, 0);
  // Created in this order, which is also the order of the tab chain.
  promptLabel_ =
      new CaptionLabel(QStringLiteral("PromptLabel"), QRect(32, 16, 104, 32),
                       QStringLiteral("电视/动漫名："), blue, this);
  titleEdit_ = CreateTitleEdit();
  episodeLabel_ =
      new CaptionLabel(QStringLiteral("EpisodeLabel"), QRect(144, 56, 104, 32),
                       QString(), red, this);
  checkButton_ = new QPushButton(QStringLiteral("检测"), this);
  checkButton_->setObjectName(QStringLiteral("CheckButton"));
  checkButton_->setGeometry(96, 104, 104, 32);
  checkButton_->setFocusPolicy(Qt::StrongFocus);
  statusLabel_ =
      new CaptionLabel(QStringLiteral("StatusLabel"), QRect(72, 56, 56, 32),
                       QStringLiteral("更新至："), blue, this);
  setTabOrder(titleEdit_, checkButton_);
}

QLineEdit* MainWindow::CreateTitleEdit() {
  auto* edit = new QLineEdit(this);
  edit->setObjectName(QStringLiteral("TitleEdit"));
  edit->setGeometry(144, 24, 104, 24);
  edit->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
  edit->setMaxLength(std::numeric_limits<int>::max());
  edit->setFocusPolicy(Qt::StrongFocus);
  QPalette colours = edit->palette();
  colours.setColor(QPalette::Base, Qt::white);
  edit->setPalette(colours);
  // Screen readers announce the box by its prompt.
  promptLabel_->setBuddy(edit);
  edit->setAccessibleName(QStringLiteral("电视/动漫名："));
  return edit;
}

void MainWindow::ConnectControls() {
  connect(checkButton_, &QPushButton::clicked, this,
          &MainWindow::OnCheckClicked);
  // Enter in the title box checks, as the button does.
  connect(titleEdit_, &QLineEdit::returnPressed, this,
          &MainWindow::OnCheckClicked);
  titleEdit_->setContextMenuPolicy(Qt::CustomContextMenu);
  connect(titleEdit_, &QWidget::customContextMenuRequested, this,
          [this](const QPoint& at) {
            std::unique_ptr<QMenu> menu(CreateTitleMenu());
            menu->exec(titleEdit_->mapToGlobal(at));
          });
}

void MainWindow::MoveToScreenCentre() {
  if (const QScreen* screen = QGuiApplication::primaryScreen()) {
    move(CentredPosition(screen->geometry()));
  }
}

MainWindow::~MainWindow() = default;

QPoint MainWindow::CentredPosition(const QRect& screen) {
  // Integer division rounds toward zero, as wanted.
  return QPoint(screen.x() + (screen.width() - kOuterWidth) / 2,
                screen.y() + (screen.height() - kOuterHeight) / 2);
}

std::string MainWindow::TitleText() { return titleEdit_->text().toStdString(); }

void MainWindow::SetStatusText(const std::string& text) {
  SetLabelText(statusLabel_, text);
}

void MainWindow::SetEpisodeText(const std::string& text) {
  SetLabelText(episodeLabel_, text);
}

void MainWindow::ShowMessage(const std::string& message) {
  tvcheck::ShowMessage(QString::fromStdString(message));
}

void MainWindow::SetSourceText(const std::string& description) {
  // Both labels describe the one answer. A tooltip is read as markup when
  // it looks like some, so the names Bangumi sends are escaped: they show as
  // the characters they are, the line break kept.
  const QString text = QString::fromStdString(description);
  const QString tip = QStringLiteral("<p style='white-space:pre'>%1</p>")
                          .arg(text.toHtmlEscaped());
  for (QLabel* label : {statusLabel_, episodeLabel_}) {
    label->setToolTip(tip);
    label->setAccessibleDescription(text);
  }
}

void MainWindow::RunBlocking(const std::function<void()>& call) {
  // A close request meanwhile waits for the check to end (closeEvent).
  RunWhileBusy(*this, call);
}

void MainWindow::OnCheckClicked() {
  // Neither this window's check nor the list window's may be running.
  const CheckTurn turn;
  if (!turn.Taken()) return;
  checking_ = true;
  LogCheck(CheckSources(*this, plan_));
  checking_ = false;
  if (closePending_) {
    closePending_ = false;
    close();
  }
}

QMenu* MainWindow::CreateTitleMenu() {
  QMenu* menu = titleEdit_->createStandardContextMenu();
  menu->addSeparator();
  QAction* add = menu->addAction(QStringLiteral("加入追剧列表"), this,
                                 [this] { ChangeWatchList(true); });
  add->setObjectName(QStringLiteral("AddToWatchListAction"));
  QAction* remove = menu->addAction(QStringLiteral("移出追剧列表"), this,
                                    [this] { ChangeWatchList(false); });
  remove->setObjectName(QStringLiteral("RemoveFromWatchListAction"));
  QAction* open = menu->addAction(QStringLiteral("追剧列表…"), this,
                                  &MainWindow::OpenWatchList);
  open->setObjectName(QStringLiteral("OpenWatchListAction"));
  return menu;
}

void MainWindow::ChangeWatchList(bool add) {
  const std::string title = TitleText();
  bool changed = false;
  const std::optional<WatchListError> error =
      WatchListFile().Update([&](WatchList& list) {
        changed = add ? list.Add(title) : list.Remove(title);
        return changed;
      });
  if (error) {
    ShowWatchListError(this, *error);
    return;
  }
  tvcheck::ShowMessage(QString::fromStdString(EditSaid(add, changed, title)));
  if (watchList_ && !watchList_->Running()) watchList_->Refresh();
}

void MainWindow::OpenWatchList() {
  if (!watchList_) {
    watchList_ = std::make_unique<WatchListWindow>(plan_);
    watchList_->setWindowIcon(windowIcon());
  }
  watchList_->show();
  watchList_->raise();
  watchList_->activateWindow();
  if (!watchList_->Running()) watchList_->Refresh();
  emit WatchListOpened();
}

void MainWindow::SetLabelText(QLabel* label, const std::string& text) {
  label->setText(QString::fromStdString(text));
  // The text may reach past the label, where only the window repaints it.
  update(QRect(label->x(), label->y(), width() - label->x(), label->height()));
}

void MainWindow::closeEvent(QCloseEvent* event) {
  if (checking_) {
    closePending_ = true;
    event->ignore();
    return;
  }
  event->accept();
}

bool MainWindow::event(QEvent* event) {
  const bool handled = QWidget::event(event);
  switch (event->type()) {
    case QEvent::Show:
    case QEvent::Move:
    case QEvent::Resize:
    case QEvent::WindowActivate:
      FitOuterSize();
      break;
    default:
      break;
  }
  return handled;
}

void MainWindow::FitOuterSize() {
  // The frame's size is known only once a window manager has framed the
  // window; from then on the client is what is left of the outer size.
  if (outerSizeFitted_ || windowHandle() == nullptr) return;
  const QMargins frame = windowHandle()->frameMargins();
  if (frame.isNull()) return;
  outerSizeFitted_ = true;
  setFixedSize(kOuterWidth - frame.left() - frame.right(),
               kOuterHeight - frame.top() - frame.bottom());
  MoveToScreenCentre();
}

void MainWindow::paintEvent(QPaintEvent* event) {
  QWidget::paintEvent(event);
  QPainter painter(this);
  for (const QLabel* label : {promptLabel_, episodeLabel_, statusLabel_}) {
    if (label->text().isEmpty()) continue;
    painter.setFont(label->font());
    painter.setPen(label->palette().color(QPalette::WindowText));
    const QRect line(label->x(), label->y(), width() - label->x(),
                     label->height());
    painter.drawText(line,
                     Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine,
                     label->text());
  }
}

}  // namespace tvcheck
