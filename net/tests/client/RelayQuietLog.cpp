// Keeps the channel log's lines out of the build folder while tests run.
#include <gtest/gtest.h>

#include "net/channel/ZelLog.h"

namespace {

class RelayQuietLogEnvironment : public ::testing::Environment {
public:
    void SetUp() override { ZelLog::Init(nullptr, ZelLog::kFlagLineEnd); }
};

const auto *g_pEnvironment = ::testing::AddGlobalTestEnvironment(new RelayQuietLogEnvironment);

}  // namespace
