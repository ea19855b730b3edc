PROCEDURE Middle
n = n * 10
DO Inner2
RETURN

PROCEDURE Inner2
n = n + 1
RETURN
