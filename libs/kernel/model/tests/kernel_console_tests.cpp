/*
 * Checks that reports sent through the kernel's default messenger print nothing, that
 * KernelReports collectors keep them, and that trimmed_kernel_report reduces banner text to one
 * short line. Collectors nest: the inner one takes the reports while it lives, and the outer one
 * takes over once it closes.
 */
#include "kernel/model/base/kernel_console.hpp"

#include <gtest/gtest.h>

#include <Message.hxx>
#include <Message_Messenger.hxx>
#include <Message_PrinterOStream.hxx>
#include <TCollection_AsciiString.hxx>

#include <string>
#include <thread>

namespace vx::kernel::model {
namespace {

// The program starts with the kernel's console printers gone: its reports print nothing, and only a
// collector open on the reporting thread keeps them.
TEST(KernelConsole, ReportsPrintNothingAndReachTheCollectorOfTheirThread) {
  const Handle(Message_Messenger)& messenger = Message::DefaultMessenger();
  for (const auto& printer : messenger->Printers())
    EXPECT_FALSE(printer->IsKind(STANDARD_TYPE(Message_PrinterOStream)));
  silence_kernel_console();  // again: nothing changes
  EXPECT_EQ(messenger->Printers().Size(), 1);

  ::testing::internal::CaptureStdout();
  ::testing::internal::CaptureStderr();
  Message::SendFail("not collected");
  KernelReports outer;
  {
    KernelReports inner;
    Message::SendFail("**** ERR StepFile : Undefined Parsing: Line 7: Incorrect syntax: unexpected ';'    ****");
    Message::SendInfo("an information is not kept");
    Message::SendAlarm("second");
    Message::SendAlarm("second");
    std::thread([] { Message::SendFail("from another thread"); }).join();
    // Four reports were sent here and one from another thread, yet two remain: the information is
    // left out, the repeated alarm is kept once and the other thread's failure does not arrive.
    EXPECT_EQ(inner.messages(), (std::vector<std::string>{"Line 7: Incorrect syntax: unexpected ';'", "second"}));
    EXPECT_EQ(inner.joined(), "Line 7: Incorrect syntax: unexpected ';'; second");
  }
  Message::SendFail("outer");
  // The texts are numbered because repeated ones would not fill the collector. Later reports are
  // dropped at the limit, so "outer" stays first.
  for (std::size_t k = 0; k < 2 * KernelReports::kMaxKept; ++k) Message::SendFail(TCollection_AsciiString(("again " + std::to_string(k)).c_str()));
  EXPECT_EQ(::testing::internal::GetCapturedStdout(), "");
  EXPECT_EQ(::testing::internal::GetCapturedStderr(), "");
  ASSERT_EQ(outer.messages().size(), KernelReports::kMaxKept);
  EXPECT_EQ(outer.messages()[0], "outer");
}

TEST(KernelConsole, BannersAreTrimmedToOneBoundedLine) {
  EXPECT_EQ(trimmed_kernel_report("****  ****"), "");
  EXPECT_EQ(trimmed_kernel_report("plain"), "plain");
  EXPECT_EQ(trimmed_kernel_report("*** a\nb ***\n"), "a b");
  EXPECT_EQ(trimmed_kernel_report(std::string(500, 'x')).size(), 200u);
}

}  // namespace
}  // namespace vx::kernel::model
