// The formula language of skin and model files: infix arithmetic, comparisons and logic that
// yield 1 or 0, calls and identifiers. Generated into C at build time; the tree it builds is
// walked by the formula builders.
grammar Formula;

options {
  language = C;
  output = AST;
  ASTLabelType = pANTLR3_BASE_TREE;
}

tokens {
  PARAM;
  NEGATE;
}

// The binary levels, lowest precedence first; every level is left-associative.
formula
  : logicalExpression EOF!
  ;

logicalExpression
  : andExpression (OR^ andExpression)*
  ;

andExpression
  : equalityExpression (AND^ equalityExpression)*
  ;

equalityExpression
  : comparisonExpression ((EQUALS | NOTEQUALS)^ comparisonExpression)*
  ;

comparisonExpression
  : sumExpression ((LTH | LTEQ | GT | GTEQ)^ sumExpression)*
  ;

sumExpression
  : productExpression ((PLUS | MINUS)^ productExpression)*
  ;

productExpression
  : powerExpression ((MULT | DIV | MOD)^ powerExpression)*
  ;

powerExpression
  : unaryExpression (POW^ unaryExpression)*
  ;

// A sign or a negation takes a primary expression, so neither repeats without parentheses.
unaryExpression
  : NOT^ primaryExpression
  | MINUS primaryExpression -> ^(NEGATE primaryExpression)
  | primaryExpression
  ;

primaryExpression
  : '('! logicalExpression ')'!
  | value
  ;

value
  : INTEGER
  | FLOAT
  | DATETIME
  | BOOLEAN
  | STRING
  | call
  | parameter
  ;

// A call without arguments is a bare IDENT node; a parameter hangs its IDENT under PARAM.
call
  : IDENT '(' (logicalExpression (',' logicalExpression)*)? ')' -> ^(IDENT logicalExpression*)
  ;

parameter
  : IDENT -> ^(PARAM IDENT)
  ;

STRING
  : '\'' (EscapeSequence | ~('\u0000'..'\u001F' | '\'' | '\\'))* '\''
  ;

OR        : '||' | 'or' ;
AND       : '&&' | 'and' ;
EQUALS    : '==' | '=' ;
NOTEQUALS : '!=' | '<>' ;
LTH       : '<' ;
LTEQ      : '<=' ;
GT        : '>' ;
GTEQ      : '>=' ;
PLUS      : '+' ;
MINUS     : '-' ;
MULT      : '*' ;
DIV       : '/' ;
MOD       : '%' ;
POW       : '^' ;
NOT       : '!' | 'not' ;

INTEGER
  : ('0'..'9')+
  ;

FLOAT
  : ('0'..'9')* '.' ('0'..'9')+
  ;

DATETIME
  : '#' (~'#')* '#'
  ;

// Keywords win only over an identifier of the same length: "order" and "true1" are identifiers.
BOOLEAN
  : 'true' | 'false'
  ;

IDENT
  : ('a'..'z' | 'A'..'Z' | '_' | '$') ('a'..'z' | 'A'..'Z' | '_' | '$' | '0'..'9' | '.')*
  ;

fragment EscapeSequence
  : '\\' ('n' | 'r' | 't' | '\'' | '\\' | UnicodeEscape)
  ;

fragment UnicodeEscape
  : 'u' HexDigit HexDigit HexDigit HexDigit
  ;

fragment HexDigit
  : '0'..'9' | 'A'..'F' | 'a'..'f'
  ;

WS
  : (' ' | '\t' | '\n' | '\r' | '\u000C') { $channel = HIDDEN; }
  ;
