// A shared object that defines nothing: put first on a program's library path under another
// library's name, it stands for a library without the functions the program asks it for.
