#pragma once

// A run nobody watches (the program's --screenshot run): every notice and question is written to
// standard error, and each question is answered as if it could not be shown, which no caller takes
// for "go on". Without this a project that asks something while it opens would wait for good.
void answerDialogsOnStandardError();
