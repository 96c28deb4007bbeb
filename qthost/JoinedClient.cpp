#include "qthost/JoinedClient.h"

#include "lightbar/Control.h"
#include "qthost/LightBarWindow.h"
#include "qthost/QtText.h"
#include "qthost/RemoteLink.h"
#include "remote/RemoteControl.h"

#include <QEvent>
#include <QInputDialog>
#include <QPainter>
#include <QPointer>
#include <QTimer>
#include <QWindow>

#include <cstdio>

namespace {

// A code nobody answers for this long is likely wrong or used (a used code's room is silent).
constexpr std::chrono::seconds NoAnswerTimeout{20};

// The link's state in the bar's bottom-left corner: a dot and a line of dim text. The bar paints
// its window straight from its own surface, with no room for a child widget, so the mark is a
// small window of its own that floats there and never takes the focus.
class TLinkMark : public QWidget {
public:
    explicit TLinkMark(QWidget& bar)
        : QWidget(nullptr, Qt::ToolTip | Qt::FramelessWindowHint | Qt::WindowDoesNotAcceptFocus), FBar(bar)
    {
        setObjectName(QStringLiteral("linkMark"));
        setWindowTitle(QStringLiteral("Vislamp link"));
        setAttribute(Qt::WA_ShowWithoutActivating);
        setAttribute(Qt::WA_OpaquePaintEvent);
        setAttribute(Qt::WA_TransparentForMouseEvents);
        setFocusPolicy(Qt::NoFocus);
        bar.installEventFilter(this);
        // Wayland places such a window only beside one it belongs to.
        create();
        if (windowHandle() != nullptr)
            windowHandle()->setTransientParent(bar.windowHandle());
    }

    void Show(QColor dot, const QString& text)
    {
        if (dot == FDot && text == FText && isVisible())
            return;
        FDot = dot;
        FText = text;
        Place();
        if (FBar.isVisible())
            show();
        update();
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        switch (event->type()) {
        case QEvent::Move:
        case QEvent::Resize: Place(); break;
        case QEvent::Show:
            if (FDot.isValid())
                show();
            break;
        case QEvent::Hide: hide(); break;
        default: break;
        }
        return QWidget::eventFilter(watched, event);
    }

    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.fillRect(rect(), Qt::black);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        painter.setBrush(FDot);
        const int dot = height() / 2;
        painter.drawEllipse(QRect(4, (height() - dot) / 2, dot, dot));
        painter.setPen(QColor(110, 110, 110));
        painter.drawText(rect().adjusted(dot + 10, 0, 0, 0), Qt::AlignVCenter | Qt::AlignLeft, FText);
    }

private:
    void Place()
    {
        const int lineHeight = fontMetrics().height() + 6;
        const int width = FText.isEmpty() ? lineHeight : fontMetrics().horizontalAdvance(FText) + lineHeight + 12;
        const QPoint corner = FBar.mapToGlobal(QPoint(0, FBar.height() - lineHeight));
        setGeometry(corner.x(), corner.y(), std::min(width, FBar.width()), lineHeight);
    }

    QWidget& FBar;
    QColor FDot;
    QString FText;
};

const QColor Amber(150, 110, 0);
const QColor Green(0, 120, 40);
const QColor Red(150, 30, 30);

} // namespace

struct TJoinedClient::TImpl : TControlObserver {
    TImpl(TLightBarWindow& bar, TControl& control, const TRoomCode& code, const TRelaySettings& relay)
        : Bar(bar), Control(control), Link(TRole::Client, code, relay), Mark(bar)
    {
        Link.Received = [this](const TRemoteMessage& message) { Take(message); };
        Link.Changed = [this] { LinkChanged(); };
        Control.Subscribe(*this);
        NoAnswer.setSingleShot(true);
        NoAnswer.setInterval(NoAnswerTimeout);
        NoAnswer.callOnTimeout([this] { ShowState(); });
        NoAnswer.start();
        ShowState();
    }
    ~TImpl() override { Control.Unsubscribe(*this); }

    void ControlChanged(TControlChanges changes) override
    {
        if (const std::optional<TClientLamp> lamp =
                Reporter.Observe(Control.ControlState(), changes, TRemoteLink::Now()))
            Link.Send(*lamp);
        // The pass limit a lost link set is put back once the set has ended, but never from
        // inside the bar's own call.
        if (Has(changes, TControlChange::Run) && LossStop.Stopping())
            QTimer::singleShot(0, &Mark, [this] {
                Bar.RunCommand([this] { LossStop.BarChanged(Control); });
                ShowState();
            });
    }

    void Take(const TRemoteMessage& message)
    {
        Bar.RunCommand([&] { ApplyRemoteCommand(Control, message); });
    }

    void LinkChanged()
    {
        const TLinkState state = Link.State();
        if (state != Shown) {
            Bar.RunCommand([&] { LossStop.LinkChanged(Control, state); });
            // A therapist heard (again) learns where the lamp stands.
            if (state == TLinkState::Up)
                Link.Send(Reporter.Current(Control.ControlState()));
            if (state == TLinkState::Failed)
                Say(TText::LinkFailed);
            Shown = state;
        }
        if (Link.Reach() == TRelayReach::Unreachable && !SaidUnreachable) {
            SaidUnreachable = true;
            Say(TText::LinkUnreachable);
        }
        ShowState();
    }

    // Also on the terminal, for whoever started the program from one.
    static void Say(TText text) { std::fprintf(stderr, "vislamp: %s\n", std::string(Text(text)).c_str()); }

    void ShowState()
    {
        switch (Link.State()) {
        case TLinkState::Up: Mark.Show(Green, TextOf(TText::LinkUp)); break;
        case TLinkState::Down: Mark.Show(Red, TextOf(TText::LinkDown)); break;
        case TLinkState::Failed: Mark.Show(Red, TextOf(TText::LinkFailed)); break;
        case TLinkState::Joining:
            if (Link.Reach() == TRelayReach::Unreachable)
                Mark.Show(Red, TextOf(TText::LinkUnreachable));
            else if (!NoAnswer.isActive())
                Mark.Show(Amber, TextOf(TText::LinkNoAnswer));
            else
                Mark.Show(Amber, TextOf(TText::LinkJoining));
            break;
        }
    }

    TLightBarWindow& Bar;
    TControl& Control;
    TRemoteLink Link;
    TLinkMark Mark;
    QTimer NoAnswer;
    TLampReporter Reporter;
    TLinkLossStop LossStop;
    TLinkState Shown = TLinkState::Joining;
    bool SaidUnreachable = false;
};

TJoinedClient::TJoinedClient(TLightBarWindow& bar, TControl& control, const TRoomCode& code,
                             const TRelaySettings& relay)
    : F(std::make_unique<TImpl>(bar, control, code, relay))
{}

TJoinedClient::~TJoinedClient() = default;

std::string AskRoomCode()
{
    bool ok = false;
    const QString code = QInputDialog::getText(nullptr, QStringLiteral("Vislamp"), TextOf(TText::RemoteAskCode),
                                               QLineEdit::Normal, QString(), &ok);
    return ok ? code.toStdString() : std::string();
}
