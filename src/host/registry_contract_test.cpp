// The registry in memory keeps every promise of host::Registry; registry_win_test.cpp checks the
// same over the system's.

#include <gtest/gtest.h>

#include "support/memory_integration.h"
#include "support/registry_contract.h"

namespace tessarine {
namespace {

TEST(RegistryContract, TheRegistryInMemoryKeepsIt) {
    test::MemoryIntegration registry;
    test::check_registry_contract(registry, L"Software\\TessarineContract");
}

}  // namespace
}  // namespace tessarine
