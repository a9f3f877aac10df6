#include "common/StringTable.h"

#include <gtest/gtest.h>

namespace {

// Every test of the station reads the station's own texts.
class DadidedTestEnvironment : public ::testing::Environment
{
public:
    void SetUp() override { StringTable::setProgram(QStringLiteral("dadided")); }
};

const auto *const kEnvironment = ::testing::AddGlobalTestEnvironment(new DadidedTestEnvironment);

} // namespace
