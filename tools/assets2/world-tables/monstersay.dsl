array<string> root
