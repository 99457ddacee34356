#pragma once
// A message catalogue for tests whose message N reads "M<N>", so a test can
// say which message a box showed.
#include <string>

#include <gtest/gtest.h>

#include "platform/files/Files.h"
#include "shell/messages/Messages.h"

inline void InstallNumberedCatalogue() {
    std::string source;
    for (int n = 1; n <= 1700; ++n)
        source += "M" + std::to_string(n) + "\r\n";
    ASSERT_TRUE(platform::files::ReplaceFile(
        platform::files::ProgramFolder() / shell::MessageSourceName(2), source));
    std::string error;
    ASSERT_TRUE(shell::BuildMessageCatalogue(2, &error)) << error;
}
