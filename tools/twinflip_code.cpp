// twinflip_code.cpp -- placeholder.
int main() { return 0; }
