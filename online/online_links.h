// The online layer's links to the layers below it, installed once at start-up by the program
// (program/program_links.h): the shell's online link (the level-sharing client's and the upload
// queue's start-up, winning, best-time messages, older-level copies) and the web menu's online link
// (the player's level library, publishing records, the community-play context and the level
// import).
#pragma once

void InstallOnlineLinks();
