FUNCTION Deep
RETURN ((((((((((a[b[c[d[1]]]] + f(g(h(i(j(1)))))))))))))))
