/*
 * Starts real copies of the program and checks that one instance holds its place: against
 * simultaneous starts, and against odd traffic on its activation socket. A start that gives way is
 * recognised by exit code 255, the survivor by still running. Between these, another test checks
 * the permissions of the files the instance leaves in its runtime directory. Each test finds the
 * lock file or socket by file type, not by name.
 */
#include "Fixture.h"
#include "LocalClient.h"

#include <X11/keysym.h>
#include <signal.h>
#include <sys/stat.h>

#include <algorithm>
#include <iterator>
#include <string>
#include <vector>

namespace E2e {
namespace {

    namespace fs = std::filesystem;

    class TConcurrencyTest : public TVislampFixture {
    protected:
        // Starts them all at once and waits until at most one still runs; the ones that run.
        std::vector<pid_t> StartTogether(int count, std::vector<pid_t>& started)
        {
            for (int start = 0; start < count; ++start) {
                started.push_back(FRun.Start());
            }
            std::vector<pid_t> running;
            WaitUntil(
                [&] {
                    // The predicate runs many times, so each pass rebuilds the list. On a timeout
                    // the caller gets every copy still running at the last pass, and its size
                    // check fails.
                    running.clear();
                    std::ranges::copy_if(started, std::back_inserter(running),
                                         [&](pid_t pid) { return FRun.Running(pid); });
                    // None running also ends the wait, so the caller still has to check for
                    // exactly one.
                    return running.size() <= 1;
                },
                10s);
            return running;
        }

        long MainWindowsOf(const std::vector<pid_t>& pids) const
        {
            return std::ranges::count_if(FXvfb.TopLevels(), [&](const TTopLevel& window) {
                return window.Viewable && window.Title == MainWindowCaption
                    && std::ranges::find(pids, window.Pid) != pids.end();
            });
        }
    };

    TEST_F(TConcurrencyTest, TwentySimultaneousStartsLeaveExactlyOneRunningWindow)
    {
        constexpr int Starts = 20;
        for (int round = 1; round <= 3; ++round) {
            SCOPED_TRACE("round " + std::to_string(round));
            std::vector<pid_t> started;
            const std::vector<pid_t> survivors = StartTogether(Starts, started);
            ASSERT_EQ(survivors.size(), 1u) << "exactly one should keep running";
            // StartTogether has already waited for the others to end, so no further waiting is
            // needed here: 19 of the 20 should report 255.
            const long refused =
                std::ranges::count_if(started, [&](pid_t pid) { return FRun.WaitForExit(pid, 0ms) == 255; });
            EXPECT_EQ(refused, Starts - 1) << "the others did not all exit with 255";
            WaitUntilShown(survivors.front());
            // Counts over all started copies, not just the survivor, so a window left by a refused
            // start would show up as well.
            EXPECT_EQ(MainWindowsOf(started), 1);

            // Ends the survivor before the next round; otherwise it would make all 20 new starts
            // give way.
            FRun.Signal(survivors.front(), SIGTERM);
            ASSERT_EQ(FRun.WaitForExit(survivors.front()), 0) << "the survivor did not end normally on SIGTERM";
        }
    }

    // Sets a umask for the programs started in its lifetime.
    class TUmaskScope {
    public:
        // umask sets the new mask and returns the old one, which the destructor puts back. The
        // mask belongs to the whole process and is inherited by children, and copying is deleted
        // so that it is restored once.
        explicit TUmaskScope(mode_t mask) : FPrevious(umask(mask)) {}
        ~TUmaskScope() { umask(FPrevious); }
        TUmaskScope(const TUmaskScope&) = delete;
        TUmaskScope& operator=(const TUmaskScope&) = delete;

    private:
        mode_t FPrevious;
    };

    // Owner-only by the program's own doing, not thanks to a strict umask or the directory.
    using TRuntimeFilesTest = TVislampFixture;

    TEST_F(TRuntimeFilesTest, LockFileAndSocketAreOwnerOnlyUnderAnOpenUmask)
    {
        {
            // With mask 0 the system strips no permission bits, so the modes seen below are those
            // the program asked for. The block restores the old mask before the checks.
            const TUmaskScope openUmask(0);
            StartShown();
        }
        for (const fs::file_type type : {fs::file_type::regular, fs::file_type::socket}) {
            const auto entries = FRun.RuntimeEntries(type);
            ASSERT_EQ(entries.size(), 1u) << "expected one entry of type " << static_cast<int>(type);
            struct stat status {};
            // lstat looks at the entry itself, so a symbolic link would not be judged by its
            // target.
            ASSERT_EQ(lstat(entries.front().c_str(), &status), 0);
            // 077 selects the group and other bits: 0600 leaves 0 and passes, 0644 leaves 044 and
            // fails.
            EXPECT_EQ(status.st_mode & 077, 0u)
                << entries.front() << " has mode " << std::oct << (status.st_mode & 0777);
        }
    }

    enum class TConnectionEnd { Closed, HeldOpen };

    struct TSocketAbuseCase {
        const char* Name;
        std::string Payload;
        TConnectionEnd End;
    };

    // GoogleTest finds this by argument-dependent lookup and prints a case by its name instead of
    // its raw bytes.
    void PrintTo(const TSocketAbuseCase& abuse, std::ostream* stream)
    {
        *stream << abuse.Name;
    }

    class TSocketAbuseTest : public TVislampFixture, public ::testing::WithParamInterface<TSocketAbuseCase> {};

    TEST_P(TSocketAbuseTest, RunningInstanceShrugsItOffAndStillRefusesASecondStart)
    {
        const pid_t pid = StartShown();
        const auto sockets = FRun.RuntimeEntries(fs::file_type::socket);
        ASSERT_EQ(sockets.size(), 1u) << "no activation socket in the runtime directory";
        // Declared at test scope so that in the HeldOpen case the connection outlasts the key
        // press and the second start below.
        TLocalClient client(sockets.front());
        ASSERT_TRUE(client.Connected());
        client.Send(GetParam().Payload);
        if (GetParam().End == TConnectionEnd::Closed) {
            client.Close();
        }

        FXvfb.TypeKey(XK_s, TModifier::Control);
        // Lamp 0 alone being lit shows that the instance still handles keys and draws while the
        // client's data or open connection is pending.
        EXPECT_TRUE(WaitUntil([&] { return LitLampsNow(Layout::FullRow()) == std::vector<int>{0}; }, 5s))
            << "the instance no longer starts its sweep on Ctrl+S";
        // The second start needs an answer from the same instance, so a socket blocked by the
        // first client would show here as a missed 3 s limit.
        const pid_t second = FRun.Start();
        EXPECT_EQ(FRun.WaitForExit(second, 3s), 255) << "the second start did not give way at once";
        EXPECT_TRUE(FRun.Running(pid));
    }

    // The explicit length 19 keeps the zero byte and the one after it; without it the string would
    // end after 17 bytes. The second payload is 1 << 20 = 1048576 bytes.
    INSTANTIATE_TEST_SUITE_P(
        Abuse, TSocketAbuseTest,
        ::testing::Values(TSocketAbuseCase{"Garbage", std::string("GET / HTTP/1.0\r\n\xff\x00\x01", 19),
                                           TConnectionEnd::Closed},
                          TSocketAbuseCase{"OneMegabyte", std::string(1 << 20, 'a'), TConnectionEnd::Closed},
                          TSocketAbuseCase{"NothingAndHeldOpen", "", TConnectionEnd::HeldOpen}),
        [](const auto& abuse) { return std::string(abuse.param.Name); });

} // namespace
} // namespace E2e
