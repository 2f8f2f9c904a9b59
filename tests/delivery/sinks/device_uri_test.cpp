// Device addresses as administrators write them, and as they should not.
#include "delivery/core/device_uri.h"

#include <gtest/gtest.h>

#include <string>

namespace kestra::delivery {
namespace {

TEST(DeviceUri, TheInnerAddressStaysLetterByLetter) {
  const DeviceUri usb = parseDeviceUri("kestra:usb://Kestra%20Co/K4?serial=A%261&interface=2");
  ASSERT_TRUE(usb.isGood()) << usb.problem;
  EXPECT_EQ(usb.scheme, "usb");
  EXPECT_EQ(usb.inner, "usb://Kestra%20Co/K4?serial=A%261&interface=2");
  EXPECT_FALSE(usb.doubt);

  const DeviceUri lpd = parseDeviceUri("KESTRA:LPD://anna:secret@host/queue?format=l");
  ASSERT_TRUE(lpd.isGood()) << lpd.problem;
  EXPECT_EQ(lpd.scheme, "lpd");
  EXPECT_EQ(lpd.inner, "LPD://anna:secret@host/queue?format=l");

  const DeviceUri serial = parseDeviceUri("kestra:serial:/dev/ttyS0?baud=9600+size=8");
  ASSERT_TRUE(serial.isGood()) << serial.problem;
  EXPECT_EQ(serial.inner, "serial:/dev/ttyS0?baud=9600+size=8");
}

TEST(DeviceUri, OurOptionIsTakenOutOfTheOthers) {
  const struct {
    const char* uri;
    const char* inner;
    Doubt doubt;
  } table[] = {
      {"kestra:usb://M/K?doubt=again", "usb://M/K", Doubt::kAgain},
      {"kestra:usb://M/K?doubt=skip&serial=1", "usb://M/K?serial=1", Doubt::kSkip},
      {"kestra:usb://M/K?serial=1&doubt=hold", "usb://M/K?serial=1", Doubt::kHold},
      {"kestra:usb://M/K?a=1&doubt=hold&b=2", "usb://M/K?a=1&b=2", Doubt::kHold},
      {"kestra:usb://M/K?doubt=skip&doubt=hold", "usb://M/K", Doubt::kHold},
  };
  for (const auto& row : table) {
    const DeviceUri uri = parseDeviceUri(row.uri);
    ASSERT_TRUE(uri.isGood()) << row.uri << ": " << uri.problem;
    EXPECT_EQ(uri.inner, row.inner);
    EXPECT_EQ(uri.doubt, row.doubt) << row.uri;
  }
  // An option that only ends like ours is another's.
  EXPECT_EQ(parseDeviceUri("kestra:usb://M/K?nodoubt=skip").inner, "usb://M/K?nodoubt=skip");
}

TEST(DeviceUri, HostAndPortOfANetworkPrinterAreRead) {
  const struct {
    const char* uri;
    const char* host;
    int port;
  } table[] = {
      {"kestra:socket://printer.example:9101", "printer.example", 9101},
      {"kestra:socket://printer", "printer", 9100},
      {"kestra:SOCKET://10.0.0.7:1/?doubt=skip", "10.0.0.7", 1},
      {"kestra:socket://anna:secret@10.0.0.7:65535/path?waiteof=false", "10.0.0.7", 65535},
      {"kestra:socket://[2001:db8::7]:9100/", "2001:db8::7", 9100},
  };
  for (const auto& row : table) {
    const DeviceUri uri = parseDeviceUri(row.uri);
    ASSERT_TRUE(uri.isGood()) << row.uri << ": " << uri.problem;
    EXPECT_EQ(uri.scheme, "socket");
    EXPECT_EQ(uri.host, row.host);
    EXPECT_EQ(uri.port, row.port);
  }
}

TEST(DeviceUri, WhatIsNoAddressIsRefusedWithOneSentence) {
  const struct {
    std::string uri, says;
  } table[] = {
      {"", "begin with"},
      {"kestra", "begin with"},
      {"socket://host", "begin with"},
      {"kestra:", "names no printer"},
      {"kestra:usb", "names no printer"},
      {"kestra:usb:", "names no printer"},
      {"kestra://host:9100", "not the URI"},
      {"kestra:../x:y", "not the URI"},
      {"kestra:..:y", "not the URI"},
      {"kestra:.:y", "not the URI"},
      {"kestra:a/b:y", "not the URI"},
      {"kestra:9usb:y", "not the URI"},
      {"kestra:u\xC3\xBC:y", "not the URI"},
      {"kestra:kestra:usb://M/K", "twice"},
      {"kestra:Kestra:kestra:usb://M/K", "twice"},
      {"kestra:usb://M/K x", "blank or a control"},
      {"kestra:usb://M/K\n", "blank or a control"},
      {"kestra:usb://M/K\x7F", "blank or a control"},
      {std::string("kestra:usb://M/\0K", 17), "blank or a control"},
      {"kestra:usb://M/K?doubt=maybe", "can be \"again\""},
      {"kestra:usb://M/K?doubt=", "can be \"again\""},
      {"kestra:usb://M/K?serial=1&doubt=Skip", "can be \"again\""},
      {"kestra:socket:host", "host and port"},
      {"kestra:socket://", "host and port"},
      {"kestra:socket://:9100", "host and port"},
      {"kestra:socket:///path", "host and port"},
      {"kestra:socket://host:0", "host and port"},
      {"kestra:socket://host:70000", "host and port"},
      {"kestra:socket://host:-1", "host and port"},
      {"kestra:socket://host:x", "host and port"},
      {"kestra:socket://[::1:9100", "host and port"},
      {"kestra:socket://a%20b:9100", "host and port"},
      {"kestra:usb://" + std::string(2000, 'a'), "2013 characters"},
      {"kestra:socket://" + std::string(900, 'a'), "host and port"},
  };
  for (const auto& row : table) {
    const DeviceUri uri = parseDeviceUri(row.uri);
    EXPECT_FALSE(uri.isGood()) << row.uri;
    EXPECT_NE(uri.problem.find(row.says), std::string::npos) << row.uri << ": " << uri.problem;
    EXPECT_EQ(uri.problem.find('\n'), std::string::npos);
    EXPECT_EQ(uri.problem.back(), '.');
    EXPECT_EQ(uri.inner, "");
    EXPECT_EQ(uri.scheme, "");
  }
}

TEST(Target, HandSentLabelsGoToSocketsFilesAndDevices) {
  const Target socket = parseTarget("socket://host:9101");
  ASSERT_TRUE(socket.isGood()) << socket.problem;
  EXPECT_EQ(socket.kind, Target::Kind::kSocket);
  EXPECT_EQ(socket.uri.host, "host");
  EXPECT_EQ(socket.uri.port, 9101);

  EXPECT_EQ(parseTarget("kestra:socket://host").kind, Target::Kind::kSocket);
  EXPECT_EQ(parseTarget("kestra:usb://M/K").kind, Target::Kind::kBackend);
  EXPECT_EQ(parseTarget("-").kind, Target::Kind::kOutput);

  const Target local = parseTarget("unix:/run/printer");
  EXPECT_EQ(local.kind, Target::Kind::kUnix);
  EXPECT_EQ(local.path, "/run/printer");

  const Target file = parseTarget("out:1.bin");
  EXPECT_EQ(file.kind, Target::Kind::kFile);
  EXPECT_EQ(file.path, "out:1.bin");

  EXPECT_FALSE(parseTarget("").isGood());
  EXPECT_FALSE(parseTarget("unix:").isGood());
  EXPECT_FALSE(parseTarget("socket://").isGood());
  EXPECT_FALSE(parseTarget("kestra:nothing").isGood());
}

TEST(PublicText, UserAndPasswordAreNotShown) {
  const struct {
    const char* uri;
    const char* shown;
  } table[] = {
      {"socket://anna:secret@host:9100/x", "socket://host:9100/x"},
      {"kestra:ipp://anna:p@ss@host/ipp?a=b@c", "kestra:ipp://host/ipp?a=b@c"},
      {"socket://host/a@b", "socket://host/a@b"},
      {"socket://host?a@b", "socket://host?a@b"},
      {"usb://Make/Model?serial=1", "usb://Make/Model?serial=1"},
      {"serial:/dev/ttyS0", "serial:/dev/ttyS0"},
      {"lpd://anna@", "lpd://"},
      {"", ""},
  };
  for (const auto& row : table) EXPECT_EQ(publicText(row.uri), row.shown);
}

TEST(DeviceUri, ASchemeIsALetterAndThenLettersDigitsAndThreeSigns) {
  const DeviceUri odd = parseDeviceUri("kestra:a1+b-c.d9z://x");
  ASSERT_TRUE(odd.isGood()) << odd.problem;
  EXPECT_EQ(odd.scheme, "a1+b-c.d9z");
  for (const char* uri : {"kestra:://x", "kestra:{b://x", "kestra:1b://x", "kestra:a{://x",
                          "kestra:a/b://x", "kestra:a,b://x", "kestra:a_b://x"}) {
    EXPECT_FALSE(parseDeviceUri(uri).isGood()) << uri;
  }
}

}  // namespace
}  // namespace kestra::delivery
