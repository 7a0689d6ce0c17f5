// The web menu in the running program: picks the host, puts the page's view into the
// application and starts the bridge.
//
// With QJT_HIDDEN set nothing starts (the null host stays and no bridge exists). Otherwise the
// WebKitGTK page engine is loaded (webmenu_engine.h) and made for the window's size when it can
// run (else the null host stays), a full-page view CPU pumps it once per update, draws the page
// over the game, and forwards touches, keys and typed characters to the page while it is shown;
// then StartWebMenu.
// Called once after loading has completed, on the main thread.
#pragma once

class CPU;
class PageEngine;

void StartWebMenuInProgram();
// Starts the page's engine and loads the page, neither shown nor given input, while the game
// loads its assets (the web process's start and the page's loading take seconds on a busy
// machine): StartWebMenuInProgram then takes that engine. Nothing with QJT_HIDDEN set, without
// the page, or when the engine cannot run here.
void PrepareWebMenuInProgram();

// The page's view over the whole page, made with new: it pumps the host, draws the page over the
// game while it is shown and hands it the player's input then: touches and the mouse with the
// button that made them, the wheel with Control and Shift as held, the keys the page needs
// beyond typed characters (the arrows, Home, End, Page Up and Down, Delete, Tab; Return, which
// the platform sends as 13; Escape, which arrives as the back key; Backspace, the character 8)
// and the typed text of each update as one piece, after the keys typed before it.
// A view made at start-up (startUp) stands for the game's loading screen until the page has
// shown its first picture since its script began to talk to the game (WebMenuHost::HasSpoken):
// Escape quits the game then, and no other press reaches the page, which the player does not
// see yet.
CPU* NewPageView(PageEngine& host, bool startUp = false);

// Whether the touch or mouse press that is down began on the shown page's view (and so is the
// page's: a drag painting the editor's grid, a scroll bar dragged).
bool PageViewHoldsTouch();

// Whether the program's view still stands for the loading screen (NewPageView's startUp): the
// page has not shown itself yet, and no press of any device goes to it.
bool PageViewStarting();

// The page's mouse button (1 left, 2 middle, 3 right) of the application's touch button (-1 the
// left, 0 the middle, 1 the right one).
int PageMouseButton(int touchButton);

// Keeps the page's view where a shown page must be. When the page has just been shown (shown,
// and not at the last call) the view becomes the application's last child, drawn over a running
// level and the first to be touched (the other screens keep their order), and takes the
// keyboard and the back key (Escape); while the page stays shown it takes the keyboard again
// whenever nobody holds it. When the page is hidden the view lets go of both: a running level
// reads its keys itself.
// Called between the application's passes over its children (from a background object).
void KeepPageInFront(CPU& view, bool shown, bool shownBefore);

// Installs the web menu's links to the layers below it (the shell's ShellWebMenuLink: whether
// the web menu is on, starting it, a watched replay left). The program calls it once at
// start-up, before the application runs.
void InstallWebMenuLinks();
// True when the menu page's index.html is in the page folder (data://WebMenu, or VZD_WEBMENU_DIR).
bool MenuPageInstalled();
