// The program of a link check: it only has to link, with a library's every object in it.
int main() { return 0; }
