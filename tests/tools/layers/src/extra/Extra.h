// not in the order
