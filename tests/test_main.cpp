// The test binary's main: every test starts from the specified play, whatever play an earlier test
// chose or the kind of variant an earlier search took the numbers of. A test of the tuned play
// selects it itself. Engines the tests start as processes of their own begin with the engine's
// default play, as a user's do.
#include <gtest/gtest.h>

#include "board/play.h"

namespace {

struct specified_play_for_each_test_t : testing::EmptyTestEventListener {
    void OnTestStart(const testing::TestInfo &) override {
        select_play(play_t::specified);
        select_play_variant(play_variant_t::general);
    }
};

} // namespace

int main(int argc, char **argv) {
    testing::InitGoogleTest(&argc, argv);
    testing::UnitTest::GetInstance()->listeners().Append(new specified_play_for_each_test_t);
    return RUN_ALL_TESTS();
}
