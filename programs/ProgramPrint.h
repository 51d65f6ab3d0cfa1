// The print-out of the program an editor shows.
#pragma once

class TCProg;

void ProgramPrint(TCProg& editor);
