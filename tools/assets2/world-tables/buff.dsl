array<table<double id, double type, double group, double times, double value, double interval, bool timeoverlay, string name, double color, double colorPriority, bool dieremove>> root
