// Share intents: Twitter, Facebook, LINE and the system's other share targets. Each call
// goes to the static method of the same name of the app's main activity
// ("org/vantor/cpp/AppActivity") by the lookup route (JavaBridge.h), the texts in the
// order given; nothing answers.
#pragma once

#include <string>

class SnsLauncher {
public:
    static void openTwitter(std::string text, std::string link, std::string imagePath);
    static void openFaceBookWithLink(std::string text, std::string link, std::string imagePath);
    static void openFaceBookWithImage(std::string text, std::string link, std::string imagePath);
    static void openLineWithText(std::string text, std::string link);
    static void openLineWithImage(std::string imagePath);
    static void openOther(std::string text, std::string link, std::string imagePath);
    /// Does nothing: no share button uses it.
    static void openFaceBook(std::string text, std::string link, std::string imagePath);

private:
    SnsLauncher() = delete;
};
