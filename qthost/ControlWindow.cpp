#include "qthost/ControlWindow.h"

#include "lightbar/VislampForm.h"
#include "qthost/DevicePixels.h"
#include "qthost/InvitePanel.h"
#include "qthost/LightBarWindow.h"
#include "qthost/QtText.h"
#include "qthost/Resources.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QCoreApplication>
#include <QFormLayout>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPaintEvent>
#include <QPainter>
#include <QPushButton>
#include <QScreen>
#include <QSignalBlocker>
#include <QSlider>
#include <QSpinBox>
#include <QVBoxLayout>
#include <QWindow>

#include <cmath>
#include <optional>

namespace {

// With one screen for both, the control window stays above the bar: a window manager keeps a
// window above the one it belongs to.
QWidget* OwnerOnSharedScreen(TLightBarWindow& bar)
{
    return bar.BarScreen() == QGuiApplication::primaryScreen() ? &bar : nullptr;
}

QColor QtColor(TColor color)
{
    return QColor(RedOf(color), GreenOf(color), BlueOf(color));
}

// Unlit cells: a dark, slightly blue grey that the desktop's own widgets do not draw.
constexpr QRgb UnlitCell = qRgb(40, 40, 56);

QRgb LitCell(int color)
{
    return IsLampColor(color) ? QtColor(LampColors[std::size_t(color)].Rim).rgb() : qRgb(255, 255, 255);
}

QString MinutesAndSeconds(std::int64_t milliseconds)
{
    const std::int64_t seconds = milliseconds / 1000;
    return QStringLiteral("%1:%2").arg(seconds / 60).arg(seconds % 60, 2, 10, QLatin1Char('0'));
}

} // namespace

TBarView::TBarView(std::function<TControlState()> state, QWidget* parent) : QWidget(parent), FState(std::move(state))
{
    setObjectName(QStringLiteral("barView"));
    setAttribute(Qt::WA_OpaquePaintEvent);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    // A native window painted on screen has no part in the backing store, so that Qt never
    // shows a copy of it that a fill has since made stale.
    if (QGuiApplication::platformName() == QLatin1String("xcb")) {
        FOnX11 = true;
        setAttribute(Qt::WA_DontCreateNativeAncestors);
        setAttribute(Qt::WA_NativeWindow);
        setAttribute(Qt::WA_PaintOnScreen);
        winId();
    }
}

TBarView::~TBarView() = default;

// The fills go to the native window there is now (one is made again when the view moves to
// another top-level window, say); where the server's pixels are not 0xRRGGBB, Qt paints it.
bool TBarView::event(QEvent* event)
{
    if (event->type() == QEvent::WinIdChange && FOnX11) {
        FFills = internalWinId() != 0 ? TX11Fills::Create(internalWinId()) : nullptr;
        setAttribute(Qt::WA_PaintOnScreen, FFills != nullptr);
    }
    return QWidget::event(event);
}

QPaintEngine* TBarView::paintEngine() const
{
    return FFills ? nullptr : QWidget::paintEngine();
}

QSize TBarView::sizeHint() const
{
    return {480, 36};
}

// The row spread over the view's width, one cell per lamp with a gap of a quarter cell.
TRect TBarView::CellRect(int lamp, int count) const
{
    const double ratio = devicePixelRatioF();
    const int inset = qRound(4 * ratio);
    const int top = qRound(6 * ratio);
    const double pitch = double(qRound(width() * ratio) - 2 * inset) / std::max(count, 1);
    const int cell = std::max(1, int(pitch * 0.75));
    const int left = inset + int(lamp * pitch + (pitch - cell) / 2);
    return {left, top, left + cell, qRound(height() * ratio) - top};
}

bool TBarView::Showing() const
{
    const QWindow* shown = window()->windowHandle();
    return isVisible() && shown != nullptr && shown->isExposed();
}

void TBarView::LampMoved()
{
    const TControlState state = FState();
    // Hidden or minimised, nothing: Qt paints the view whole when it is exposed again.
    if (state.LitLamp == FShownLit || !Showing())
        return;
    if (FFills) {
        if (FShownLit >= 0) {
            const TRect cell = CellRect(FShownLit, state.LampCount);
            FFills->Fill({&cell, 1}, UnlitCell);
        }
        if (state.LitLamp >= 0) {
            const TRect cell = CellRect(state.LitLamp, state.LampCount);
            FFills->Fill({&cell, 1}, LitCell(state.Color));
        }
        // Sent now: a client's view steps on a timer of its own, with no present of the bar's to
        // take them along.
        FFills->Flush();
        FShownLit = state.LitLamp;
        return;
    }
    const double ratio = devicePixelRatioF();
    for (const int lamp : {FShownLit, state.LitLamp})
        if (lamp >= 0)
            update(LogicalCover(CellRect(lamp, state.LampCount), ratio));
}

void TBarView::Fill(QPainter* painter, const std::vector<TRect>& rects, QRgb color)
{
    if (FFills)
        return FFills->Fill(rects, color & 0xFFFFFFu); // without Qt's alpha
    for (const TRect& rect : rects)
        painter->fillRect(QRect(rect.Left, rect.Top, rect.Width(), rect.Height()), QColor(color));
}

// What the region covers: black, and the cells in it, the lit one in its colour. Each paint
// reads the state afresh, so a view that fell behind shows the bar as it is now.
void TBarView::paintEvent(QPaintEvent* event)
{
    const TControlState state = FState();
    const double ratio = devicePixelRatioF();
    std::optional<QPainter> painter;
    if (!FFills) {
        painter.emplace(this);
        // Device pixels, as the fills.
        painter->setWorldTransform(QTransform::fromScale(1.0 / ratio, 1.0 / ratio));
    }
    std::vector<TRect> black;
    TRect area;
    for (const QRect& rect : event->region()) {
        const QRect device = DeviceCover(rect, ratio);
        black.push_back({device.left(), device.top(), device.right() + 1, device.bottom() + 1});
        area = area.United(black.back());
    }
    Fill(painter ? &*painter : nullptr, black, qRgb(0, 0, 0));
    std::vector<TRect> unlit;
    std::vector<TRect> lit;
    for (int i = 0; i < state.LampCount; ++i) {
        const TRect cell = CellRect(i, state.LampCount);
        if (!cell.Intersected(area).IsEmpty())
            (i == state.LitLamp ? lit : unlit).push_back(cell);
    }
    Fill(painter ? &*painter : nullptr, unlit, UnlitCell);
    Fill(painter ? &*painter : nullptr, lit, LitCell(state.Color));
    if (FFills)
        FFills->Flush();
    FShownLit = state.LitLamp;
}

TControlWindow::TControlWindow(TLightBarWindow& bar, TVislampForm& form, const TRelaySettings& relay)
    : QWidget(OwnerOnSharedScreen(bar), Qt::Window), FBar(bar), FForm(form)
{
    setWindowTitle(TextOf(TText::ControlCaption));
    setWindowIcon(LoadWindowIcon());
    setObjectName(QStringLiteral("controlWindow"));
    // The bar's close ends the program; this window's close asks the bar to close.
    setAttribute(Qt::WA_QuitOnClose, false);
    BuildWidgets(relay);
    ConnectWidgets();
    for (QWidget* widget : findChildren<QWidget*>())
        widget->installEventFilter(this);
    installEventFilter(this);
    const TControlState state = FForm.ControlState();
    ShowSettings(state);
    ShowProgress(state);
    FForm.Subscribe(*this);
    // Qt would wait for this window too before it ends the program.
    FBar.WhenClosed([this] {
        hide();
        QCoreApplication::quit();
    });
}

TControlWindow::~TControlWindow()
{
    FBar.WhenClosed({});
    FForm.Unsubscribe(*this);
}

void TControlWindow::BuildWidgets(const TRelaySettings& relay)
{
    auto* layout = new QVBoxLayout(this);
    FView = new TBarView([this] { return FForm.ControlState(); }, this);
    layout->addWidget(FView);

    auto* progress = new QHBoxLayout;
    FStartStop = new QPushButton(this);
    FStartStop->setObjectName(QStringLiteral("startStop"));
    FPassesDone = new QLabel(this);
    FElapsed = new QLabel(this);
    FSetsDone = new QLabel(this);
    progress->addWidget(FStartStop);
    for (QLabel* label : {FPassesDone, FElapsed, FSetsDone})
        progress->addWidget(label, 1);
    layout->addLayout(progress);

    auto* form = new QFormLayout;
    FSpeed = new QSlider(Qt::Horizontal, this);
    FSpeed->setRange(1, SpeedLevelCount);
    FSpeed->setPageStep(1);
    FSpeed->setTickPosition(QSlider::TicksBelow);
    FSpeedValue = new QLabel(this);
    FSpeedValue->setMinimumWidth(fontMetrics().horizontalAdvance(QStringLiteral("10")) + 4);
    auto* speed = new QHBoxLayout;
    speed->addWidget(FSpeed, 1);
    speed->addWidget(FSpeedValue);
    form->addRow(TextOf(TText::MenuSpeed), speed);

    FColor = new QComboBox(this);
    for (const TLampColor& color : LampColors)
        FColor->addItem(
            QIcon(QPixmap(QStringLiteral(":/%1.png")
                              .arg(QString::fromUtf8(color.PictureName.data(), qsizetype(color.PictureName.size()))))),
            QString());
    FColor->setIconSize({LampSize / 2, LampSize / 2});
    form->addRow(TextOf(TText::SettingsLampColor), FColor);
    FLampCount = new QSpinBox(this);
    form->addRow(TextOf(TText::SettingsLampCount), FLampCount);

    FSound = new QCheckBox(TextOf(TText::ControlSound), this);
    form->addRow(FSound);
    FPitch = new QSpinBox(this);
    FPitch->setRange(MinTonePitch, MaxTonePitch);
    FPitch->setSingleStep(10);
    form->addRow(TextOf(TText::ControlPitch), FPitch);
    FVolume = new QSpinBox(this);
    FVolume->setRange(1, 100);
    form->addRow(TextOf(TText::ControlVolume), FVolume);

    FPassLimit = new QSpinBox(this);
    FPassLimit->setRange(0, MaxPassesPerSet);
    FSecondsLimit = new QSpinBox(this);
    FSecondsLimit->setRange(0, MaxSecondsPerSet);
    for (QSpinBox* limit : {FPassLimit, FSecondsLimit})
        limit->setSpecialValueText(TextOf(TText::ControlNoLimit));
    form->addRow(TextOf(TText::ControlPassLimit), FPassLimit);
    form->addRow(TextOf(TText::ControlSecondsLimit), FSecondsLimit);
    // A number typed is sent once it is complete (Enter, or the focus moving on), not per digit.
    for (QSpinBox* box : {FLampCount, FPitch, FVolume, FPassLimit, FSecondsLimit})
        box->setKeyboardTracking(false);
    layout->addLayout(form);
    FInvite = new TInvitePanel(FForm, relay, this);
    layout->addWidget(FInvite);
    layout->addStretch(1);
}

void TControlWindow::ConnectWidgets()
{
    connect(FStartStop, &QPushButton::clicked, this,
            [this] { Send([](TControl& c) { c.ControlState().Running ? c.StopSet() : c.StartSet(); }); });
    connect(FSpeed, &QSlider::valueChanged, this,
            [this](int level) { Send([level](TControl& c) { c.ChangeSpeed(level); }); });
    connect(FColor, &QComboBox::currentIndexChanged, this,
            [this](int color) { Send([color](TControl& c) { c.ChangeColor(color); }); });
    connect(FLampCount, &QSpinBox::valueChanged, this,
            [this](int count) { Send([count](TControl& c) { c.ChangeLampCount(count); }); });
    connect(FSound, &QCheckBox::toggled, this, [this](bool on) { Send([on](TControl& c) { c.SwitchSound(on); }); });
    connect(FPitch, &QSpinBox::valueChanged, this, [this](int hz) { Send([hz](TControl& c) { c.ChangePitch(hz); }); });
    connect(FVolume, &QSpinBox::valueChanged, this,
            [this](int percent) { Send([percent](TControl& c) { c.ChangeVolume(percent); }); });
    connect(FPassLimit, &QSpinBox::valueChanged, this,
            [this](int passes) { Send([passes](TControl& c) { c.ChangePassLimit(passes); }); });
    connect(FSecondsLimit, &QSpinBox::valueChanged, this,
            [this](int seconds) { Send([seconds](TControl& c) { c.ChangeSecondsLimit(seconds); }); });
}

// A refused command leaves the model as it was, and the widgets are set back from it.
void TControlWindow::Send(const std::function<void(TControl&)>& command)
{
    FBar.RunCommand([&] { command(FForm); });
    ShowSettings(FForm.ControlState());
}

void TControlWindow::ControlChanged(TControlChanges changes)
{
    if (Has(changes, TControlChange::Settings))
        FView->update();
    else if (Has(changes, TControlChange::Lamp))
        FView->LampMoved();
    const TControlState state = FForm.ControlState();
    if (Has(changes, TControlChange::Run) || Has(changes, TControlChange::Settings))
        ShowSettings(state);
    if (Has(changes, TControlChange::Progress) || Has(changes, TControlChange::Run))
        ShowProgress(state);
    FInvite->BarChanged(changes);
}

// The widgets as the model stands, without sending anything back.
void TControlWindow::ShowSettings(const TControlState& state)
{
    const QSignalBlocker blockers[] = {
        QSignalBlocker(FSpeed), QSignalBlocker(FColor),  QSignalBlocker(FLampCount), QSignalBlocker(FSound),
        QSignalBlocker(FPitch), QSignalBlocker(FVolume), QSignalBlocker(FPassLimit), QSignalBlocker(FSecondsLimit)};
    FStartStop->setText(TextOf(state.Running ? TText::MenuStop : TText::MenuStart));
    FSpeed->setValue(state.SpeedLevel);
    FSpeedValue->setText(QString::number(state.SpeedLevel));
    FColor->setCurrentIndex(state.Color);
    FLampCount->setRange(std::min(MinLampCount, state.MaxLampCount), state.MaxLampCount);
    FLampCount->setValue(state.LampCount);
    // As the bar's settings dialog, which cannot be opened while the lamp moves.
    FColor->setEnabled(!state.Running);
    FLampCount->setEnabled(!state.Running);
    FSound->setChecked(state.Session.Sound);
    FPitch->setValue(state.Session.Tone.Pitch);
    FVolume->setValue(state.Session.Tone.Volume);
    FPassLimit->setValue(state.Session.PassesPerSet);
    FSecondsLimit->setValue(state.Session.SecondsPerSet);
}

// Called with every step: a label is set only when its figure changes.
void TControlWindow::ShowProgress(const TControlState& state)
{
    if (state.PassesDone != FShownPasses) {
        FShownPasses = state.PassesDone;
        FPassesDone->setText(TextOf(TText::ControlPassesDone, {{"passes", std::to_string(state.PassesDone)}}));
    }
    if (state.ElapsedMilliseconds / 1000 != FShownSeconds) {
        FShownSeconds = state.ElapsedMilliseconds / 1000;
        FElapsed->setText(
            TextOf(TText::ControlElapsed, {{"time", MinutesAndSeconds(state.ElapsedMilliseconds).toStdString()}}));
    }
    if (state.SetsDone != FShownSets) {
        FShownSets = state.SetsDone;
        FSetsDone->setText(TextOf(TText::ControlSetsDone, {{"sets", std::to_string(state.SetsDone)}}));
    }
}

// The bar's keys act from here too: Up and Down, and every Ctrl+key, go to the bar, also from a
// box that has the focus.
bool TControlWindow::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() != QEvent::KeyPress)
        return QWidget::eventFilter(watched, event);
    auto* key = static_cast<QKeyEvent*>(event);
    const bool barKey = key->key() == Qt::Key_Up || key->key() == Qt::Key_Down
        || (key->modifiers().testFlag(Qt::ControlModifier) && key->key() != Qt::Key_Control);
    if (!barKey)
        return QWidget::eventFilter(watched, event);
    FBar.ForwardKey(key);
    return true;
}

void TControlWindow::closeEvent(QCloseEvent* event)
{
    event->ignore();
    FBar.close();
}

void TControlWindow::moveEvent(QMoveEvent* event)
{
    QWidget::moveEvent(event);
    KeepPlace();
}

void TControlWindow::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    KeepPlace();
}

void TControlWindow::KeepPlace()
{
    if (!FPlaced)
        return;
    const QPoint corner = pos();
    FForm.KeepControlWindowPlace({corner.x(), corner.y(), corner.x() + width(), corner.y() + height()});
}

void TControlWindow::ShowInItsPlace()
{
    QScreen* primary = QGuiApplication::primaryScreen();
    const std::optional<TRect> kept = FForm.ControlWindowPlace();
    const QRect place = kept ? QRect(kept->Left, kept->Top, kept->Width(), kept->Height()) : QRect();
    // A place on no screen now (a monitor unplugged since) is not kept.
    bool onScreen = false;
    for (const QScreen* screen : QGuiApplication::screens())
        onScreen = onScreen || screen->availableGeometry().contains(place.topLeft() + QPoint(20, 20));
    if (kept && onScreen) {
        resize(place.size());
        move(place.topLeft());
    } else {
        resize(sizeHint().expandedTo(QSize(480, 0)));
        if (primary != nullptr)
            move(primary->availableGeometry().center() - QPoint(width() / 2, height() / 2));
    }
    show();
    raise();
    activateWindow();
    FPlaced = true;
}
