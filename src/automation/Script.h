#pragma once
// A line-based script that plays a user through the back-end's input path and
// checks what the back-end shows. The language is described in
// docs/automation.md.
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "vcl/EventLoop.h"

namespace automation {

struct TScriptLine {
    int Number = 0;
    std::string Text;
    std::vector<std::string> Words; // quoted words keep a leading '"'
};

class TScript final : public vcl::IUserInputSource {
public:
    using TPrint = std::function<void(const std::string& line)>;
    // A check of what the back-end shows: what is wrong, or nothing.
    using TCheck = std::function<std::string()>;

    // Parses the whole script; false with Error() set when a line is malformed.
    // Set-up lines at the top (screen) are played at once unless told not to.
    bool Load(std::string_view text, std::string name, bool applySetup = true);
    void SetPrint(TPrint print) { print_ = std::move(print); }
    // Replaces this directory by ${MODULEDIR} in what is printed, and the
    // other way round in expected texts, so transcripts do not depend on it.
    void SetModuleDir(std::string dir) { moduleDir_ = std::move(dir); }
    // What "check shown" runs before and after every line.
    void SetShownCheck(TCheck check) { shownCheck_ = std::move(check); }

    // Plays one line. False at the end of the script or after a failure.
    bool PlayNext() override;
    // A script that ends while a form waits has failed at its last line.
    void EndedWhileWaiting(vcl::TForm& form) override;
    // Plays what is left, outside any modal loop. False when a line failed.
    bool Finish();

    bool Failed() const { return failed_; }
    bool AtEnd() const { return next_ >= lines_.size(); }
    const std::string& Error() const { return error_; }

    // Parses a script without playing it: empty when it is well-formed,
    // otherwise the error naming the line.
    static std::string Check(std::string_view text, std::string_view name);

private:
    bool Play(const TScriptLine& line);
    std::string CheckShown(const char* when);
    std::string Run(const TScriptLine& line);
    std::string Expect(const TScriptLine& line, bool printOnly);
    void Fail(const TScriptLine& line, const std::string& why);
    std::string Out(std::string text) const;
    std::string In(std::string text) const;

    std::string name_;
    std::vector<TScriptLine> lines_;
    std::size_t next_ = 0;
    bool failed_ = false;
    std::string error_;
    TPrint print_ = [](const std::string&) {};
    std::string moduleDir_;
    std::size_t helpSeen_ = 0;
    std::size_t messagesSeen_ = 0;
    bool checkShown_ = false;
    TCheck shownCheck_;
};

} // namespace automation
