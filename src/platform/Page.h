// What the page around a browser build does with the game's files. On the desktop the files
// are the player's already and these do nothing (desktop_page.cpp); in a browser the page's
// file system lives in memory (web_page.cpp).
#pragma once

#include <string>

namespace denim {

// A save of the data folder completed: the page copies the folder to the browser's storage
// (in one transaction: whole or not at all). Storage that is full or refused is said once on
// the console; the game plays on.
void KeepDataFolder();

// A file the player shares: the page hands it to the browser's share sheet where there is
// one, else downloads it. Nothing in a scripted run: no player is there to answer.
void OfferFile(const std::string& path, const std::string& subject, const std::string& text,
               const std::string& url);

// The status main returns, once every local of main is gone: the page ends its runtime with it
// (window.denim.done) since its frames unwound main long before; the desktop returns it.
int EndOfMain(int status);

}  // namespace denim
