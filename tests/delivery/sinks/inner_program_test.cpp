// Which programs of the print system are started, and which never.
#include "delivery/sinks/inner_program.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>

#include "tests/delivery/sinks/stand_in.h"

namespace kestra::delivery {
namespace {

using test::ServerBin;

// The sentence on why there is none; empty where there is one.
std::string problemOf(const ServerBin& place, const std::string& uri) {
  return findInnerProgram(place.path(), parseDeviceUri(uri), {}, std::nullopt).problem();
}

TEST(InnerProgram, TheProgramGetsTheWordsOfTheJobButNoPassword) {
  const ServerBin place;
  place.write("lpd", "exit 0");
  setenv("DEVICE_URI", "kestra:lpd://outer", 1);
  const InnerProgram program = place.program("lpd://anna:secret@host/queue?doubt=skip&format=l");
  EXPECT_EQ(program.path, place.path() + "/backend/lpd");
  EXPECT_EQ(program.words, (std::vector<std::string>{"lpd://host/queue?format=l", "17", "anna",
                                                     "a title", "1", "a=1 b"}));
  const auto& all = program.environment;
  EXPECT_EQ(std::count(all.begin(), all.end(), "DEVICE_URI=lpd://anna:secret@host/queue?format=l"),
            1);
  EXPECT_EQ(std::count(all.begin(), all.end(), "DEVICE_URI=kestra:lpd://outer"), 0);
  unsetenv("DEVICE_URI");
}

TEST(InnerProgram, OnlyRootCanExecuteWhatGivesOthersNothingButReading) {
  const ServerBin place;
  const struct {
    mode_t mode;
    bool needsRoot;
  } table[] = {{0744, true}, {0700, true}, {0755, false}, {0711, false}, {0754, false}};
  for (const auto& row : table) {
    place.write("usb", "exit 0", row.mode);
    EXPECT_EQ(place.program("usb://M/K").needsRoot, row.needsRoot) << std::oct << row.mode;
  }
}

TEST(InnerProgram, AFileThatOthersCouldHaveWrittenIsNeverStarted) {
  const ServerBin place;
  const std::string uri = "kestra:usb://M/K";
  EXPECT_NE(problemOf(place, uri).find("not installed"), std::string::npos);
  place.write("usb", "exit 0", 0644);
  EXPECT_NE(problemOf(place, uri).find("cannot be executed"), std::string::npos);
  place.write("usb", "exit 0", 0775);
  EXPECT_NE(problemOf(place, uri).find("changed by another user"), std::string::npos);
  place.write("usb", "exit 0", 0757);
  EXPECT_NE(problemOf(place, uri).find("changed by another user"), std::string::npos);
  place.write("usb", "exit 0", 0755);
  EXPECT_EQ(problemOf(place, uri), "");
  chmod((place.path() + "/backend").c_str(), 0777);
  EXPECT_NE(problemOf(place, uri).find("changed by another user"), std::string::npos);
  chmod((place.path() + "/backend").c_str(), 0755);
  if (geteuid() == 0) {
    ASSERT_EQ(chown(place.file("backend/usb").c_str(), 7, 7), 0);
    EXPECT_NE(problemOf(place, uri).find("changed by another user"), std::string::npos);
  }
}

TEST(InnerProgram, ALinkIsFollowedAndAFolderIsNone) {
  const ServerBin place;
  place.write("ipp", "exit 0");
  ASSERT_EQ(symlink("ipp", place.file("backend/ipps").c_str()), 0);
  EXPECT_EQ(place.program("ipps://host/ipp").path, place.path() + "/backend/ipp");
  ASSERT_EQ(mkdir(place.file("backend/folder").c_str(), 0755), 0);
  EXPECT_NE(problemOf(place, "kestra:folder:x"), "");
  ASSERT_EQ(symlink("nowhere", place.file("backend/lost").c_str()), 0);
  EXPECT_NE(problemOf(place, "kestra:lost:x").find("not installed"), std::string::npos);
}

TEST(InnerProgram, NoNameLeavesTheFolder) {
  const ServerBin place;
  place.write("evil", "exit 0");
  for (const char* scheme : {"", "..", ".", "../backend/evil", "/bin/sh", "kestra", ".hidden"}) {
    DeviceUri uri;
    uri.scheme = scheme;
    uri.inner = "x:y";
    EXPECT_NE(findInnerProgram(place.path(), uri, {}, std::nullopt).problem(), "") << scheme;
  }
  EXPECT_FALSE(findInnerProgram("relative", parseDeviceUri("kestra:evil:x"), {}, std::nullopt));
}

}  // namespace
}  // namespace kestra::delivery
