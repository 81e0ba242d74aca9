array<table<array<table<array<table<double act, double effect, double type>> actions>> skillSubLevel>> root
